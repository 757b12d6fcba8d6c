#pragma once
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Told when the dragging pointer goes up.
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine

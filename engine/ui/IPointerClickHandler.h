#pragma once
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Told when a pointer goes down and up on the same object without a drag in between.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine

#pragma once
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Told once when a pressed pointer passes the drag threshold.
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine

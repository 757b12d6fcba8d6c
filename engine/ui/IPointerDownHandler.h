#pragma once
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Told when a pointer goes down on the object (or a child without its own handler).
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

}  // namespace engine

#pragma once
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Told at every move of the pointer while dragging. Having this makes an object draggable.
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine

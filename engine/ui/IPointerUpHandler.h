#pragma once
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Told, on the object that took the press, when that pointer goes up (wherever it is then).
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

}  // namespace engine

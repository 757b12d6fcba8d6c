#pragma once
// Settings for a whole UI subtree: fade it, make its controls inert, let taps pass through.
#include "engine/Component.h"

namespace engine {

class CanvasGroup : public Component {
  public:
    /// Multiplies the alpha of every graphic below (groups nest by multiplying).
    float alpha = 1;
    /// False: buttons and toggles below ignore the pointer and show their disabled tint.
    bool interactable = true;
    /// False: graphics below are never hit, taps go to what lies beneath.
    bool blocksRaycasts = true;
    /// True: groups above this one do not apply.
    bool ignoreParentGroups = false;
};

}  // namespace engine

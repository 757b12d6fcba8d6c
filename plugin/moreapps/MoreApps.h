#pragma once
// Puts the more-apps corner thumbnail on a screen: when it wakes it asks the hub's more-apps
// manager to show the thumbnail on the canvas of its own object, in the scene with build index 0.
#include "engine/Component.h"

namespace OrvoPlugin::MoreApps {

class MoreApps : public engine::Behaviour {
  public:
    void Awake() override;
};

}  // namespace OrvoPlugin::MoreApps

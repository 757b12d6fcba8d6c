#pragma once
// Two animator triggers for the settings panel's background, called from animations or controls.
#include "engine/Component.h"

class SettingsBgController : public engine::Behaviour {
  public:
    /// Fires "Initial" on its own animator (the closed look).
    void SetInitialBg();
    /// Fires "Final" on its own animator (the open look).
    void SetFinalBg();
};

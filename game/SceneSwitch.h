#pragma once
// Scene navigation of the play scene. For now only the guard that the level-complete pull-in
// lowers while the striker glides into the target; the buttons that read it join this class.
#include "engine/Component.h"

class SceneSwitch : public engine::Behaviour {
  public:
    /// False while navigation must be ignored (the striker is being pulled into the target).
    /// True at every app start.
    static bool Enabled;
};

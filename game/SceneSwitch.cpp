#include "game/SceneSwitch.h"

#include "engine/StaticResets.h"

bool SceneSwitch::Enabled = true;

KESTRUN_STATIC_RESET(SceneSwitch, [] { SceneSwitch::Enabled = true; });

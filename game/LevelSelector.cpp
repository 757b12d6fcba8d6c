#include "game/LevelSelector.h"

#include "engine/StaticResets.h"

int LevelSelector::SELECTED_LEVEL = 1;

KESTRUN_STATIC_RESET(LevelSelector, [] { LevelSelector::SELECTED_LEVEL = 1; });

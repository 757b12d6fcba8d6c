#pragma once
// The level-selection screen. For now it only owns the two statics that the whole game uses for
// level numbers; the screen's behaviour joins them here.
#include "engine/Component.h"

class LevelSelector : public engine::Behaviour {
  public:
    /// 1-based number of the level to play; lives for the run, back to 1 at every app start.
    static int SELECTED_LEVEL;
    /// How many levels the game has (records "Level1" to "Level60" of the level file).
    static constexpr int numberOfLevels = 60;
};

#pragma once
// Reads and writes the per-level records in the preference store.
#include <optional>
#include <vector>

#include "game/Level.h"

class LevelInfo {
  public:
    /// Stores the record under "Level" + levelNo, replacing an earlier one, and saves at once.
    static void SaveLevelInfo(const Level& level);
    /// The record of that level, or nothing when it is absent (or does not parse).
    static std::optional<Level> GetLevelInfo(int levelNo);
    /// Records of levels 1, 2, 3, ... up to the first level without one.
    static std::vector<Level> GetAllLevelInfo();
};

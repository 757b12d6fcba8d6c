/*
 * Keeps one JSON record per level in PlayerPrefs under "Level" plus its number. Saving and lookup
 * build the same key, and the full list repeats the single lookup.
 */
#include "game/LevelInfo.h"

#include <string>

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

using engine::PlayerPrefs;

void LevelInfo::SaveLevelInfo(const Level& level) {
    PlayerPrefs::SetString("Level" + std::to_string(level.levelNo), level.ToJson());
    PlayerPrefs::Save();
}

std::optional<Level> LevelInfo::GetLevelInfo(int levelNo) {
    std::string key = "Level" + std::to_string(levelNo);
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    auto level = Level::FromJson(PlayerPrefs::GetString(key));
    // A damaged record reads as if the level was never completed.
    if (!level) engine::Debug::LogWarning("Stored record " + key + " does not parse; treated as absent");
    return level;
}

std::vector<Level> LevelInfo::GetAllLevelInfo() {
    std::vector<Level> out;
    for (int n = 1;; ++n) {
        auto level = GetLevelInfo(n);
        // A gap ends the list: with records for 1, 2 and 4 it holds two, so index n - 1 is level
        // n.
        if (!level) break;
        out.push_back(*level);
    }
    return out;
}

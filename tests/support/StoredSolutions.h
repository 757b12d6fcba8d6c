#pragma once
// The one-shot solutions that tools/level-solver stores, read back and replayed in the real game.
// A solutions file is a JSON object whose "levels" array holds one entry per level: "level" (its
// number), "name" and, once solved, "solution" with "drag" (world units, as the aiming code
// measures it), "wait" (frames before the press) and the gesture the solver proved in pixels of a
// 540 x 960 screen ("press", "begin", "release").
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "tools/level-solver/LevelRun.h"

namespace testsupport {

struct StoredShot {
    levelsolver::Shot shot;                       // the drag and the frames waited before the press
    std::optional<levelsolver::Gesture> gesture;  // the pixels the solver proved, when stored
    std::string name;                             // the level's name
};

namespace stored_detail {

inline std::optional<engine::Vec2> PointOf(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
    return engine::Vec2{j[0].get<float>(), j[1].get<float>()};
}

}  // namespace stored_detail

/// The stored solution of level `level` in `file`. Nothing when the file cannot be read or parsed,
/// when the level has no solution, or when its solution holds neither a drag nor a whole gesture.
inline std::optional<StoredShot> ReadStoredSolution(const std::string& file, int level) {
    using stored_detail::PointOf;
    std::ifstream in(file);
    const nlohmann::json j = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array()) return std::nullopt;
    for (const auto& entry : j["levels"]) {
        if (!entry.is_object() || entry.value("level", 0) != level || !entry.contains("solution")) continue;
        const auto& s = entry["solution"];
        if (!s.is_object()) return std::nullopt;
        const nlohmann::json none;
        auto drag = PointOf(s.value("drag", none));
        auto press = PointOf(s.value("press", none)), begin = PointOf(s.value("begin", none)),
             release = PointOf(s.value("release", none));
        StoredShot stored;
        if (drag) stored.shot.drag = *drag;
        stored.shot.wait = s.value("wait", 0);
        if (press && begin && release) stored.gesture = levelsolver::Gesture{*press, *begin, *release};
        if (!drag && !stored.gesture) return std::nullopt;
        stored.name = entry.value("name", std::string());
        return stored;
    }
    return std::nullopt;
}

/// Plays the stored shot into `run`: the proved gesture after its wait when there is one, else a
/// gesture laid out for the drag.
inline levelsolver::ShotResult Replay(levelsolver::LevelRun& run, const StoredShot& stored) {
    if (!stored.gesture) return run.Play(stored.shot);
    run.Step(stored.shot.wait);
    return run.PlayGesture(*stored.gesture);
}

}  // namespace testsupport

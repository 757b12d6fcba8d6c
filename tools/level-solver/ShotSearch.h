#pragma once
// The search of one level, run inside one worker process.
//
// The worker starts the level once (LevelRun) and steps it to each release moment; every shot is
// then played in a forked copy of the process, which is an exact snapshot of the game at that
// frame: the copy plays the shot, reports the outcome through a pipe and exits. So each shot
// starts from the state a fresh start of the game has at that frame, and starting the game (tens
// of milliseconds, mostly loading sounds) is paid once per level instead of once per shot.
//
// Searched space: drag vectors on a square grid over [-6, 6]^2 world units (the aiming limit), those
// whose gesture fits on the screen, times the release moments (several when sliders move, one
// otherwise). Winners are ranked by how many of their grid neighbours win too, then the best are
// probed on a finer grid around them and at nearby release frames; the share of those probes that
// win is the candidate's robustness. A level without any winner on the grid is probed around its
// nearest misses. Two-shot wins are estimated by playing sampled second shots from where sampled
// failing first shots stop.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "tools/level-solver/LevelRun.h"

namespace levelsolver {

struct SearchOptions {
    float gridStep = 0.25f;
    /// Frames waited before the press, tried when the level has sliders.
    std::vector<int> waits = {0, 20, 40, 60};
    /// Two-shot estimate: failing first shots sampled, second shots played from each.
    int twoShotFirsts = 40;
    int twoShotSeconds = 40;
    /// Winners probed on the finer grid.
    int probeCandidates = 6;
    std::uint32_t seed = 1;
    /// A forked shot that takes longer than this is stopped and counted as a miss.
    double shotTimeoutSeconds = 20;
};

struct Candidate {
    engine::Vec2 drag;
    int wait = 0;
    float robustness = 0;  // share of the probes around it that win
    int neighbours = 0;    // winning grid neighbours (of 8)
};

struct SearchResult {
    int level = 0;
    int obstacles = 0;
    std::vector<int> waits;
    float gridStep = 0;
    int searched = 0;  // shots of the grid (all release moments)
    int wins = 0;      // of those, won in one shot with three stars
    float closest = 0; // nearest approach of any grid shot (0 when one won)
    std::vector<Candidate> candidates;  // best first
    int twoShotFirsts = 0, twoShotSeconds = 0, twoShotWins = 0;
    double twoShotShare = 0;  // estimated share won in at most two shots
    double seconds = 0;
    int timeouts = 0;
    int shotsPlayed = 0;

    double OneShotShare() const { return searched > 0 ? static_cast<double>(wins) / searched : 0; }
    nlohmann::json ToJson() const;
    static SearchResult FromJson(const nlohmann::json& j);
};

class ShotSearch {
  public:
    ShotSearch(LevelRun& run, SearchOptions options) : run_(run), options_(std::move(options)) {}

    SearchResult Run();

    /// The outcome a forked copy reports.
    struct Outcome {
        float goal = 0;  // 1 when the goal fired
        float stars = 0;
        float closest = 0;
        float restX = 0, restY = 0;
        float extraA = 0, extraB = 0;  // counts of a nested two-shot sample
    };

  private:
    /// Plays one shot from the current state in a forked copy; a copy that crashes or overruns
    /// the time limit reports a miss (goal -1).
    Outcome PlayOne(const Shot& shot);
    /// Plays each shot from the state `wait` frames after the current one (in a forked copy that
    /// steps there; this process stays where it is).
    std::vector<Outcome> Batch(int wait, const std::vector<Shot>& shots);
    /// The grid's drags that fit on the screen, row by row.
    std::vector<engine::Vec2> GridDrags() const;

    LevelRun& run_;
    SearchOptions options_;
    bool hasObstacles_ = false;
    int timeouts_ = 0;
    int played_ = 0;
};

}  // namespace levelsolver

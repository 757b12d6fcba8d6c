#pragma once
// A light copy of one level's board for searching shots: the board built by the game's own loader
// and the striker, target, obstacle and pad parts of the play scene, stepped by the engine's frame
// loop and physics, and nothing else (no interface, rendering, sound, trail, effects or saving).
//
// Each shot gets a fresh engine and board (a few hundred microseconds), so a shot's outcome never
// depends on the shots before it. The shot is fired in the frame and at the point of the frame
// where the game's aiming code fires it (the release is handled in the frame's first phase) and
// ends as the game's does: the striker is stopped three seconds after the release.
//
// A shot stops being simulated as soon as its outcome is known: the goal fired, or the striker
// can reach neither the target nor any place a slider sweeps with the speed it has left (linear
// drag c brings a ball at speed v to rest within v / c; bounces and pads only slow it; it stands
// still once the shot is over).
#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Math.h"
#include "engine/tilemap/Tilemap.h"
#include "tools/level-solver/Gesture.h"

namespace levelsolver {

/// A shot on the light board: the measured drag and the frames waited before the press (as
/// LevelRun counts them: the press lands wait + 1 frames after the first frame).
struct SimShot {
    engine::Vec2 drag;
    int wait = 0;
};

struct SimResult {
    bool goal = false;     // the striker reached the target
    int shots = 0;         // shots fired until then (the stars follow from it)
    float closest = 1e9f;  // nearest approach of the striker's centre to the target's
    engine::Vec2 rest;     // where the striker stands when the simulation stopped
    int frames = 0;        // frames simulated
};

class ShotSim {
  public:
    /// Frames from the press to the release (press, drag begin, four frames of travel).
    static constexpr int kPressToRelease = 5;
    /// Frames simulated after a release before the shot counts as over (the 3 s of a shot and the
    /// settling LevelRun allows).
    static constexpr int kShotFrames = 195;

    /// `root` holds the level's record under "Level" + level (other records may be left out).
    ShotSim(int level, nlohmann::ordered_json root);

    /// Plays the shots one after the other, each pressed once the one before has ended.
    SimResult Play(const std::vector<SimShot>& shots);
    SimResult Play(const SimShot& shot) { return Play(std::vector<SimShot>{shot}); }

    /// Off: every shot runs its full length (tests compare the two).
    void SetStopEarly(bool stop) { stopEarly_ = stop; }

    int level() const { return level_; }
    /// Sliders and pads of the board (known after the first shot).
    int obstacles() const { return obstacles_; }
    int pads() const { return pads_; }
    /// Shots and frames simulated so far.
    long shotsPlayed() const { return shotsPlayed_; }
    long framesSimulated() const { return framesSimulated_; }

  private:
    /// Where each slider's centre goes, from a run without a shot: a slider keeps to its line
    /// between the walls, and a striker meeting it only turns it back earlier.
    struct Box {
        engine::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        float Distance(engine::Vec2 p) const {
            float dx = std::max({lo.x - p.x, 0.f, p.x - hi.x}), dy = std::max({lo.y - p.y, 0.f, p.y - hi.y});
            return std::hypot(dx, dy);
        }
    };
    /// Frames of the survey: longer than any shot sequence the search plays.
    static constexpr long kSurveyFrames = 720;
    /// From a slider's centre to the farthest point of its box (1.5 x 0.5), plus the striker's
    /// radius and a margin.
    static constexpr float kSliderReach = 0.8f + 0.3f + 0.15f;

    void Survey();
    SimResult Run(const std::vector<SimShot>& shots, long surveyFrames);

    int level_;
    bool surveyed_ = false;
    bool stopEarly_ = true;
    std::vector<Box> swept_;  // one per slider, in the order the board makes them
    nlohmann::ordered_json root_;
    std::vector<engine::TilePtr> palette_;
    int obstacles_ = -1;
    int pads_ = 0;
    long shotsPlayed_ = 0;
    long framesSimulated_ = 0;
};

}  // namespace levelsolver

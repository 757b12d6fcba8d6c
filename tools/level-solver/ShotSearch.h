#pragma once
// The search of one level on its light board (ShotSim), coarse to fine.
//
// 1. The share: drags on a square grid over [-6, 6]^2 world units (the aiming limit), those whose
//    gesture fits on the screen; on a board with sliders each drag is released at one of the
//    release moments, drawn for it from a seeded generator, so the grid samples drag and timing
//    alike with the same number of shots as a board without sliders.
// 2. Candidates: the winners with the most winning grid neighbours. Each is moved, pixel by pixel,
//    to the middle of the run of winning releases around it along the screen's axes.
// 3. Precision of a candidate, all in whole pixels on the 540 x 960 screen the shot is played on:
//    the release window (the largest r such that every release r pixels away in the eight
//    directions still wins), the angle and strength windows (the drag turned and stretched about
//    the drag's start until it loses, each side apart) and, with sliders, the release frames.
//    Candidates are ranked by their release window; the rest of the precision is measured for the
//    one the full game proves (Measure).
// 4. Two shots: failing first shots sampled evenly from the grid, each followed by random second
//    shots.
// A level without a winner on the grid is probed around its nearest misses.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "tools/level-solver/Gesture.h"
#include "tools/level-solver/ShotSim.h"

namespace levelsolver {

struct SearchOptions {
    float gridStep = 0.25f;
    /// Frames waited before the press, drawn from when the level has sliders.
    std::vector<int> waits = {0, 20, 40, 60};
    /// Two-shot estimate: failing first shots sampled, second shots played after each.
    int twoShotFirsts = 12;
    int twoShotSeconds = 12;
    /// Winners whose precision is measured.
    int probeCandidates = 4;
    std::uint32_t seed = 1;
    /// Screen the gestures are laid out on and the pixels the finger moves before a drag begins.
    int screenWidth = 540;
    int screenHeight = 960;
    float leadPixels = 7.5f;
};

/// How far a 3-star shot may be off and still win: each side apart (minus, plus).
struct Precision {
    int pixels = 0;                             // release window, ± pixels in every direction
    float angleMinus = 0, anglePlus = 0;        // degrees
    float strengthMinus = 0, strengthPlus = 0;  // share of the drag's length
    int framesMinus = 0, framesPlus = 0;        // release frames (boards with sliders)

    float Angle() const { return std::min(angleMinus, anglePlus); }
    float Strength() const { return std::min(strengthMinus, strengthPlus); }
    int Frames() const { return std::min(framesMinus, framesPlus); }
    nlohmann::json ToJson() const;
    static Precision FromJson(const nlohmann::json& j);
};

struct Candidate {
    Gesture gesture;
    engine::Vec2 drag;  // as the aiming code measures the gesture
    int wait = 0;
    int neighbours = 0;  // winning grid neighbours (of 8)
    Precision precision;
};

struct SearchResult {
    int level = 0;
    int obstacles = 0;
    int pads = 0;
    std::vector<int> waits;
    float gridStep = 0;
    int searched = 0;                   // shots of the grid
    int wins = 0;                       // of those, won in one shot (three stars)
    float closest = 0;                  // nearest approach of any grid shot (0 when one won)
    std::vector<Candidate> candidates;  // best first
    int twoShotFirsts = 0, twoShotSeconds = 0, twoShotWins = 0;
    double twoShotShare = 0;  // estimated share won in at most two shots
    double seconds = 0;
    long shotsPlayed = 0;
    long framesSimulated = 0;

    double OneShotShare() const { return searched > 0 ? static_cast<double>(wins) / searched : 0; }
    nlohmann::json ToJson() const;
    static SearchResult FromJson(const nlohmann::json& j);
};

class ShotSearch {
  public:
    ShotSearch(ShotSim& sim, ScreenMap map, SearchOptions options)
        : sim_(sim), map_(map), options_(std::move(options)) {}

    SearchResult Run();

    /// Whether the gesture, pressed after `wait` frames, wins in one shot.
    bool Wins(const Gesture& g, int wait);
    /// Measures the precision of a winning shot (see above).
    Precision Measure(const Gesture& g, int wait, bool sliders);
    /// Moves a winning release to the middle of the winning run around it along x and y.
    Gesture Centre(const Gesture& g, int wait);

  private:
    Gesture Layout(engine::Vec2 drag) const;
    bool Fits(const Gesture& g) const;
    int PixelWindow(const Gesture& g, int wait, int limit);

    ShotSim& sim_;
    ScreenMap map_;
    SearchOptions options_;
};

}  // namespace levelsolver

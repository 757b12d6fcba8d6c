// The solver's light boards against the full game: the same gestures end the same way, and stopping a
// shot early never changes its outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/JsonSet_.h"
#include "support/TempDir.h"
#include "tools/level-solver/LevelRun.h"
#include "tools/level-solver/ShotSim.h"

namespace {

using levelsolver::Gesture;
using levelsolver::LevelRun;
using levelsolver::ScreenMap;
using levelsolver::ShotSim;

// Wraps the single record in an object under its "LevelN" key, which is the form ShotSim is given.
// ReadRecord answers with an error text, so an empty string means success.
nlohmann::ordered_json RecordOf(int level) {
    const std::string key = "Level" + std::to_string(level);
    nlohmann::ordered_json record;
    EXPECT_EQ(JsonSet_::ReadRecord(key, record), "");
    nlohmann::ordered_json one = nlohmann::ordered_json::object();
    one[key] = std::move(record);
    return one;
}

struct Board {
    ScreenMap map;
    float lead = 0;
};

// Starts the full game once just to read its screen mapping and lead; the run and its folder end
// with this call, and only the values are handed back.
Board BoardOf(int level) {
    testsupport::TempDir data;
    LevelRun run(level, data.str());
    EXPECT_TRUE(run.ok()) << run.error();
    return {run.Map(), run.LeadPixels()};
}

// Plain, turned, with sliders, scaled with two sliders.
const int kLevels[] = {1, 11, 13, 47};
const engine::Vec2 kDrags[] = {{0, -6}, {3, -4}, {-4, -2}, {2, 5}, {-6, 6}, {0.5f, -1}, {-5, -5.75f}};

TEST(ShotSim, GesturesEndAsInTheFullGame) {
    for (int level : kLevels) {
        Board board = BoardOf(level);
        // One ShotSim plays every shot of the level, while the full game is started anew for each.
        // They can agree only if Play begins from the level's start each time.
        ShotSim sim(level, RecordOf(level));
        // Resting places are compared below, so the light board has to play each shot to its end.
        sim.SetStopEarly(false);
        for (int wait : {0, 25})
            for (engine::Vec2 drag : kDrags) {
                Gesture g = levelsolver::LayOut(board.map, drag, board.lead, LevelRun::kScreenWidth,
                                                LevelRun::kScreenHeight);
                // A drag that would leave the screen cannot be made in the full game, so it is
                // left out.
                if (!levelsolver::OnScreen(g, LevelRun::kScreenWidth, LevelRun::kScreenHeight)) continue;
                // The light board gets the drag as measured from the laid-out gesture, not the one
                // in the table, so both sides start from the same input.
                levelsolver::SimResult light = sim.Play({levelsolver::MeasuredDrag(board.map, g), wait});

                testsupport::TempDir data;
                LevelRun run(level, data.str());
                ASSERT_TRUE(run.ok()) << run.error();
                run.Step(wait);
                levelsolver::ShotResult full = run.PlayGesture(g);

                SCOPED_TRACE("level " + std::to_string(level) + " drag (" + std::to_string(drag.x) + ", " +
                             std::to_string(drag.y) + ") wait " + std::to_string(wait));
                EXPECT_EQ(light.goal, full.goal);
                EXPECT_NEAR(light.rest.x, full.rest.x, 0.01f);
                EXPECT_NEAR(light.rest.y, full.rest.y, 0.01f);
            }
    }
}

TEST(ShotSim, StoppingEarlyKeepsEveryOutcome) {
    for (int level : {1, 13}) {
        Board board = BoardOf(level);
        ShotSim early(level, RecordOf(level)), full(level, RecordOf(level));
        full.SetStopEarly(false);
        int wins = 0;
        // From -6 to 6 in steps of 0.75 gives 17 values each way, 289 shots a level. The step is
        // exact in binary, so the loop does reach 6.
        for (float y = -6; y <= 6; y += 0.75f)
            for (float x = -6; x <= 6; x += 0.75f) {
                Gesture g = levelsolver::LayOut(board.map, {x, y}, board.lead, LevelRun::kScreenWidth,
                                                LevelRun::kScreenHeight);
                // The wait changes with the column: x + 6 is cut to a whole number and then
                // tripled, from 0 at x = -6 to 36 at x = 6. This also tries different moments on a
                // board with moving parts.
                levelsolver::SimShot shot{levelsolver::MeasuredDrag(board.map, g),
                                          static_cast<int>(x + 6) * 3};
                levelsolver::SimResult a = early.Play(shot), b = full.Play(shot);
                EXPECT_EQ(a.goal, b.goal) << "level " << level << " drag (" << x << ", " << y << ")";
                wins += b.goal;
            }
        // The grid must hold winners, or the comparison shows nothing about them.
        EXPECT_GT(wins, 0) << "level " << level;
        // Strictly fewer frames in total, or stopping early never took place and the equal
        // outcomes above would prove nothing.
        EXPECT_LT(early.framesSimulated(), full.framesSimulated()) << "level " << level;
    }
}

}  // namespace

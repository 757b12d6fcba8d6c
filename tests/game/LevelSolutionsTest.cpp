// Every level's stored one-shot solution, replayed in the real game from a fresh data folder,
// reaches the target with three stars. The solutions come from tools/level-solver, which plays
// through the same LevelRun; a level edit that breaks its solution fails here until the solver
// is run again.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "game/DragFromAnywhere.h"
#include "game/LevelInfo.h"
#include "game/LevelSelector.h"
#include "support/StoredSolutions.h"
#include "support/TempDir.h"
#include "tools/level-solver/LevelRun.h"

namespace {

std::optional<testsupport::StoredShot> StoredSolution(int level) {
    return testsupport::ReadStoredSolution(
        std::string(KESTRUN_RESOURCE_DIR) + "/levels/solutions/solutions.json", level);
}

class LevelSolutionsTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelSolutionsTest, StoredShotWinsThreeStars) {
    const int level = GetParam();
    auto stored = StoredSolution(level);
    ASSERT_TRUE(stored) << "no stored solution for level " << level << ": run level-solver";

    testsupport::TempDir data;
    levelsolver::LevelRun run(level, data.str());
    ASSERT_TRUE(run.ok()) << run.error();
    levelsolver::ShotResult result = testsupport::Replay(run, *stored);

    EXPECT_TRUE(result.goal) << "level " << level << " (" << stored->name << "): drag ("
                             << stored->shot.drag.x << ", " << stored->shot.drag.y << "), wait "
                             << stored->shot.wait << ": the striker stopped at (" << result.rest.x << ", "
                             << result.rest.y << "), nearest approach " << result.closest;
    // The goal stores the record with the stars of one move.
    auto record = LevelInfo::GetLevelInfo(level);
    ASSERT_TRUE(record) << "no record Level" << level;
    EXPECT_EQ(record->levelNo, level);
    EXPECT_EQ(record->stars, 3);
}

// The solver's drags are what the aiming code measures: the gesture's first pixels (before the
// drag begins) do not count, and the rest maps back through the play camera within a pixel.
TEST(LevelRunGesture, TheAimingCodeMeasuresTheRequestedDrag) {
    struct Case {
        int level;
        engine::Vec2 drag;
    } cases[] = {
        {1, {0, -3}},      // straight pull
        {1, {5.5f, -6}},   // near the limit on both axes
        {11, {-6, 2.5f}},  // a turned board: the camera is not
        {47, {0.75f, 6}},  // a scaled board with a larger camera
    };
    for (const auto& c : cases) {
        testsupport::TempDir data;
        levelsolver::LevelRun run(c.level, data.str());
        ASSERT_TRUE(run.ok()) << run.error();
        run.Play({c.drag, 0});
        auto* area = engine::GameObject::Find("InputArea");
        ASSERT_NE(area, nullptr);
        auto* aim = area->GetComponent<DragFromAnywhere>();
        ASSERT_NE(aim, nullptr);
        const float pixel = engine::Camera::main()->WorldUnitsPerPixel();
        EXPECT_NEAR(aim->diff.x, c.drag.x, 1.5f * pixel) << "level " << c.level;
        EXPECT_NEAR(aim->diff.y, c.drag.y, 1.5f * pixel) << "level " << c.level;
        // The solver's own reading of the gesture, through the camera mapping it captures.
        engine::Vec2 measured = levelsolver::MeasuredDrag(run.Map(), run.lastGesture());
        EXPECT_NEAR(measured.x, aim->diff.x, 1e-3f) << "level " << c.level;
        EXPECT_NEAR(measured.y, aim->diff.y, 1e-3f) << "level " << c.level;
        EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelSolutionsTest,
                         ::testing::Range(1, LevelSelector::numberOfLevels + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace

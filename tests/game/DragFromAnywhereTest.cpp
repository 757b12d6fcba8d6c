// Aiming and shooting in the real play scene: drag vectors, the power bar, the arrow, the shot
// force, the shot's fixed 3 seconds, presses at the wrong moment, and the first-level hint.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Text.h"
#include "game/DragFromAnywhere.h"
#include "game/scenes/PlayScene.h"
#include "tests/game/PlayFixture.h"

using engine::Vec2;
using engine::Vec3;

namespace {

int LitSegments(DragFromAnywhere* drag) {
    int lit = 0;
    for (auto& segment : drag->levelInc)
        if (segment.Get() && segment->activeSelf()) ++lit;
    return lit;
}

bool Shown(const engine::WeakRef<engine::GameObject>& go) {
    return go.Get() && go->activeSelf();
}

// One play scene per case: each shot starts from the same rest.
TEST(DragVectors, GivePowerSegmentsArrowAndForce) {
    struct Case {
        Vec2 drag;
        Vec3 diff;
        float power;
        int segments;
        float angle;
    } cases[] = {
        {{-3, 0}, {-3, 0, 0}, 0.5f, 4, 180},           // straight left, half way: the shot goes right
        {{-6, 0}, {-6, 0, 0}, 1.f, 7, 180},            // the clamp: full power
        {{-5.8f, 0}, {-5.8f, 0, 0}, 0.9667f, 6, 180},  // just short of it: not full yet
        {{0, 1}, {0, 1, 0}, 0.1667f, 1, 90},           // short drag up
        {{10, -8}, {6, -6, 0}, 1.f, 7, -45},           // clamped on both axes
        {{1, 1}, {1, 1, 0}, 0.1667f, 1, 45},           // the larger axis decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
        playtest::PlayRun level(2);
        DragFromAnywhere* drag = level.Drag();
        level.Press();
        level.BeginDragAt({0, 0});
        level.DragTo(c.drag);
        EXPECT_NEAR(drag->diff.x, c.diff.x, 1e-3);
        EXPECT_NEAR(drag->diff.y, c.diff.y, 1e-3);
        EXPECT_NEAR(drag->diff.z, 0, 1e-4);
        EXPECT_NEAR(DragFromAnywhere::Power(drag->diff), c.power, 1e-3);
        EXPECT_EQ(LitSegments(drag), c.segments);
        EXPECT_NEAR(drag->ArrowFiller->transform()->localScale().x, c.power, 1e-3);
        EXPECT_TRUE(Shown(drag->ArrowVisible));
        EXPECT_TRUE(Shown(drag->ArrowFiller));
        float angle = drag->ArrowVisible->transform()->localEulerAngles().z;
        EXPECT_NEAR(std::remainder(angle - c.angle, 360.f), 0, 0.05);

        level.Release();
        EXPECT_FALSE(Shown(drag->ArrowVisible));
        EXPECT_FALSE(Shown(drag->ArrowFiller));
        EXPECT_EQ(LitSegments(drag), 0);  // the bar clears with the shot
        level.Frames(1);                  // the force acts over the next physics step
        // Speed gained = force x step / mass, then one step of the body's drag.
        const float perUnit =
            -700 * 0.02f / game::PlayScene::kStrikerMass / (1 + 0.02f * game::PlayScene::kStrikerDrag);
        Vec2 v = level.Body()->velocity();
        EXPECT_NEAR(v.x, c.diff.x * perUnit, 0.02);
        EXPECT_NEAR(v.y, c.diff.y * perUnit, 0.02);
    }
}

// The meter shows the shot it gives: a longer drag shows more until the force stops growing at
// the clamp, and no longer drag shows more than that.
TEST(DragVectors, ThePowerShownFollowsTheForceUpToTheClamp) {
    float lastPower = 0, lastForce = 0;
    for (float length = 0.5f; length <= 9.f; length += 0.5f) {
        SCOPED_TRACE(length);
        const Vec3 diff{std::min(length, 6.f), 0, 0};  // the drag as the component clamps it
        const float power = DragFromAnywhere::Power(diff);
        const float force = std::fabs(diff.x * DragFromAnywhere::kForcePerUnit);
        EXPECT_EQ(power > lastPower, force > lastForce);
        EXPECT_NEAR(power, force / (6 * 700), 1e-5);
        lastPower = power;
        lastForce = force;
    }
    EXPECT_FLOAT_EQ(DragFromAnywhere::Power({0, 0, 0}), 0.f);
    EXPECT_FLOAT_EQ(DragFromAnywhere::Power({6, -6, 0}), 1.f);
    struct Case {
        float power;
        int lit;
    } thresholds[] = {{0.049f, 0}, {0.05f, 1}, {0.2f, 2},  {0.349f, 2}, {0.35f, 3},
                      {0.5f, 4},   {0.65f, 5}, {0.83f, 6}, {0.999f, 6}, {1.f, 7}};
    for (const auto& t : thresholds) EXPECT_EQ(DragFromAnywhere::LitSegments(t.power), t.lit) << t.power;
}

// Level 2 opens with no hint, on an ordinary board.
class DragTest : public ::testing::Test {
  protected:
    playtest::PlayRun run{2};
};

TEST_F(DragTest, AShotCountsAMoveAndEndsExactlyThreeSecondsAfterItsRelease) {
    DragFromAnywhere* drag = run.Drag();
    auto* box = run.Striker()->GetComponent<engine::BoxCollider2D>();
    auto* moves = drag->MovesCountTxt.Get();
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->text, "Moves: 0");  // what the scene gives it
    EXPECT_TRUE(box->enabled());

    run.Shoot({0, -1.5f});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_EQ(moves->text, "Moves: 1");
    EXPECT_FALSE(box->enabled());
    EXPECT_TRUE(DragFromAnywhere::StrikerInMovement);
    EXPECT_FALSE(DragFromAnywhere::canMove);
    EXPECT_FALSE(DragFromAnywhere::isDragged);
    EXPECT_TRUE(Shown(drag->strikeEffect));

    run.Seconds(2.95f);
    EXPECT_TRUE(DragFromAnywhere::StrikerInMovement);
    EXPECT_FALSE(box->enabled());
    run.Seconds(0.1f);
    EXPECT_FALSE(DragFromAnywhere::StrikerInMovement);
    EXPECT_FALSE(DragFromAnywhere::canMove);
    EXPECT_TRUE(box->enabled());
    EXPECT_FALSE(Shown(drag->strikeEffect));
    EXPECT_EQ(run.Body()->velocity(), Vec2(0, 0));
}

TEST_F(DragTest, APressDuringAShotIsIgnoredAndTheNextShotArmsAgain) {
    run.Shoot({0, -1});
    run.Seconds(1);
    run.Press();
    run.BeginDragAt({0, 0});
    run.DragTo({2, 0});
    run.Release();
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_FALSE(DragFromAnywhere::canMove);

    run.Seconds(2.1f);  // the first shot has ended
    EXPECT_FALSE(DragFromAnywhere::StrikerInMovement);
    run.Shoot({0, 1});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 2);
}

TEST_F(DragTest, ATapWithoutADragCountsNothingAndDisarms) {
    run.Press();
    run.Release();
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
    EXPECT_FALSE(DragFromAnywhere::StrikerInMovement);  // the camera is free again
    EXPECT_FALSE(DragFromAnywhere::canMove);
    EXPECT_FALSE(DragFromAnywhere::isDragged);

    run.Shoot({0, -1});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    run.Seconds(3.05f);
    EXPECT_FALSE(DragFromAnywhere::StrikerInMovement);
}

// A second finger while aiming turns the gesture into looking around: no shot, nothing armed.
TEST_F(DragTest, ASecondFingerDropsTheAim) {
    engine::InputSystem& input = run.input();
    input.SetTouchSupported(true);
    Vec2 from = run.ScreenOf({0, 0});
    input.InjectPress(from, 0);
    run.Frames(1);
    input.InjectMove(from + Vec2{0, -60}, 0);
    run.Frames(1);
    ASSERT_TRUE(DragFromAnywhere::isDragged);
    input.InjectPress(from + Vec2{150, 0}, 1);
    run.Frames(1);
    EXPECT_FALSE(DragFromAnywhere::canMove);
    EXPECT_FALSE(Shown(run.Drag()->ArrowVisible));
    input.InjectRelease(from + Vec2{0, -60}, 0);
    input.InjectRelease(from + Vec2{150, 0}, 1);
    run.Frames(2);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
    EXPECT_FALSE(DragFromAnywhere::StrikerInMovement);
    EXPECT_EQ(run.Body()->velocity(), Vec2(0, 0));
}

TEST_F(DragTest, ADragThroughTheRealInputShootsLikeTheHandlers) {
    engine::InputSystem& input = run.input();
    Vec2 from = run.ScreenOf({0, 0});
    input.InjectPress(from);
    run.Frames(1);
    EXPECT_TRUE(DragFromAnywhere::canMove);
    input.InjectMove(from + Vec2{0, -30});  // past the drag threshold: the drag begins here
    run.Frames(1);
    Vec2 end = run.ScreenOf(run.Camera()->ScreenToWorldPoint({from.x, from.y - 30, 0}).xy() + Vec2{0, -2});
    input.InjectMove(end);
    run.Frames(1);
    EXPECT_NEAR(run.Drag()->diff.y, -2, 1e-3);
    input.InjectRelease(end);
    run.Frames(2);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_GT(run.Body()->velocity().y, 7);
}

TEST(DragHint, TheFirstPressOfANewInstallRetiresTheLevelOneHintForGood) {
    testsupport::TempDir data;
    {
        playtest::PlayRun level1(1, false, data.str());
        DragFromAnywhere* drag = level1.Drag();
        EXPECT_TRUE(Shown(drag->Hand));
        EXPECT_FALSE(Shown(drag->ArrowVisible));
        EXPECT_FALSE(Shown(drag->ArrowFiller));
        EXPECT_FALSE(Shown(drag->strikeEffect));
        level1.Press();
        EXPECT_FALSE(Shown(drag->Hand));
        EXPECT_EQ(engine::PlayerPrefs::GetInt("HelpShown"), 1);
    }
    playtest::PlayRun again(1, false, data.str());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HelpShown"), 1);  // saved to disk at the press
    EXPECT_FALSE(Shown(again.Drag()->Hand));
}

TEST(DragHint, OtherLevelsNeverShowTheHintButTheirFirstPressStillRetiresIt) {
    playtest::PlayRun level3(3);
    EXPECT_FALSE(Shown(level3.Drag()->Hand));
    level3.Press();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HelpShown"), 1);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

}  // namespace

// The goal in the real play scene: stars and coins by moves and by the stored record, the
// saved progress, the pull-in, the panel's star and coin animation, and the goal firing once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/Level.h"
#include "game/LevelInfo.h"
#include "game/SceneSwitch.h"
#include "support/LogCapture.h"
#include "tests/game/PlayFixture.h"

using engine::GameObject;
using engine::Vec2;

namespace {

GameObject* Target() {
    return GameObject::FindWithTag("Player");
}

// Teleports the striker into the target; the trigger fires after the next physics step.
void EnterGoal(playtest::PlayRun& run) {
    run.Body()->SetPosition(Target()->transform()->position().xy());
    run.Frames(1);
}

int FilledSlots(CheckCollision* goal) {
    engine::Transform* stars = goal->VictoryScreen->transform()->Find("Panel/Stars");
    int filled = 0;
    for (int i = 0; i < stars->childCount(); ++i)
        if (stars->GetChild(i)->gameObject()->GetComponent<engine::Image>()->sprite == goal->FilledStar)
            ++filled;
    return filled;
}

struct ResultCase {
    const char* name;
    std::optional<int> storedBefore;  // stars of an existing record
    int moves;
    int storedAfter;
    int gain;
    int shown;
    std::string firstCount;  // first text of the count-up; "" when it does not run
    std::string finalText;
};

TEST(GoalResult, StarsAndCoinsFollowTheMovesAndTheStoredRecord) {
    const ResultCase cases[] = {
        {"first completion in one move", std::nullopt, 1, 3, 100, 3, "+76", "+100"},
        {"two stars improved to three", 2, 1, 3, 50, 3, "+26", "+50"},
        {"three stars again", 3, 2, 3, 0, 2, "", "+0"},
        {"one star improved to two", 1, 2, 2, 25, 2, "+1", "+25"},
        {"first completion in three moves", std::nullopt, 3, 1, 25, 1, "+1", "+25"},
        {"worse than stored", 2, 4, 2, 0, 1, "", "+0"},
        {"a stored record with 0 stars is worth 25", 0, 1, 3, 75, 3, "+1", "+75"},
        {"reached without a shot", std::nullopt, 0, 2, 50, 1, "+26", "+50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playtest::PlayRun run(4);
        engine::PlayerPrefs::SetInt("Coins", 10);
        if (c.storedBefore) LevelInfo::SaveLevelInfo(Level{4, *c.storedBefore, 0});
        DragFromAnywhere::MovesCount = c.moves;
        testsupport::LogCapture log;

        EnterGoal(run);
        CheckCollision* goal = run.Goal();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 5);
        EXPECT_EQ(CheckCollision::GameCounter, 1);
        EXPECT_EQ(goal->EARNED_COINS, c.gain);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 10 + c.gain);
        ASSERT_TRUE(LevelInfo::GetLevelInfo(4));
        EXPECT_EQ(LevelInfo::GetLevelInfo(4)->stars, c.storedAfter);
        if (c.gain == 0 && c.storedBefore) {
            EXPECT_EQ(LevelInfo::GetLevelInfo(4)->stars, *c.storedBefore);
        }

        // Pull-in, panel, stars and count-up: everything is over within 5 s.
        std::vector<std::string> counts;
        for (int frame = 0; frame < 300; ++frame) {
            run.Frames(1);
            const std::string& text = goal->ScoreText->text;
            if (counts.empty() ? text != "+0" : text != counts.back()) counts.push_back(text);
        }
        EXPECT_EQ(goal->earnedStars, c.shown);
        EXPECT_EQ(FilledSlots(goal), c.shown);
        EXPECT_EQ(log.Count("Animating Stars..."), c.shown + 1);
        EXPECT_EQ(goal->ScoreText->text, c.finalText);
        EXPECT_EQ(counts.empty() ? "" : counts.front(), c.firstCount);
        EXPECT_EQ(goal->RewardAdPanel->activeSelf(), c.gain != 0);
        EXPECT_TRUE(goal->VictoryScreen->activeSelf());
        EXPECT_FALSE(goal->OverlayScreen->activeSelf());
    }
}

TEST(GoalResult, TheLastLevelIsFollowedByTheFirst) {
    struct Case {
        int level, lastLevel;
    } cases[] = {{60, 1}, {59, 60}, {1, 2}};
    for (const auto& c : cases) {
        playtest::PlayRun run(c.level);
        DragFromAnywhere::MovesCount = 1;
        run.Goal()->OnGoal(run.Striker()->GetComponent<engine::CircleCollider2D>());
        EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), c.lastLevel) << c.level;
        EXPECT_EQ(LevelInfo::GetLevelInfo(c.level)->stars, 3);
    }
}

TEST(GoalResult, ThePanelOpensAfterThePullInAndLightsAStarEveryFourTenths) {
    playtest::PlayRun run(2);
    DragFromAnywhere::MovesCount = 1;
    const Vec2 goalCentre = Target()->transform()->position().xy();
    run.Body()->SetPosition(goalCentre + Vec2{0.2f, -0.3f});
    run.Frames(1);
    CheckCollision* goal = run.Goal();
    ASSERT_TRUE(CheckCollision::IsGameOver);
    EXPECT_FALSE(SceneSwitch::Enabled);
    EXPECT_TRUE(DragFromAnywhere::StrikerInMovement);
    EXPECT_EQ(run.Body()->velocity(), Vec2(0, 0));

    // Sine ease-in: slow at first.
    run.Frames(8);
    Vec2 halfway = run.StrikerPosition();
    EXPECT_GT(Vec2::Distance(halfway, goalCentre), 0.2f);
    run.Frames(8);  // 0.27 s in: the pull-in has ended
    EXPECT_NEAR(Vec2::Distance(run.StrikerPosition(), goalCentre), 0, 1e-3);
    EXPECT_TRUE(SceneSwitch::Enabled);
    EXPECT_FALSE(goal->VictoryScreen->activeSelf());

    // Frames counted from the goal entry: the panel opens 0.25 s after the pull-in, the stars
    // light 0.4, 0.8 and 1.2 s after that.
    int opened = 0;
    std::vector<int> lit;
    for (int frame = 17; frame <= 140; ++frame) {
        int before = FilledSlots(goal);
        run.Frames(1);
        if (!opened && goal->VictoryScreen->activeSelf()) opened = frame;
        if (FilledSlots(goal) > before) lit.push_back(frame);
    }
    EXPECT_NEAR(opened, 30, 2);
    EXPECT_FALSE(CheckCollision::IsGameOver);
    ASSERT_EQ(lit.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(lit[i] - opened, 24 * (i + 1), 1) << i;
    // The star bursts went to the panel's first child, "Panel", last among its children so
    // they draw on top; each removes itself when it has played.
    engine::Transform* effects = goal->VictoryScreen->transform()->GetChild(0);
    EXPECT_EQ(effects->gameObject()->name, "Panel");
}

TEST(GoalOnce, ASecondBodyAfterTheGoalDoesNothing) {
    playtest::PlayRun run(2);
    DragFromAnywhere::MovesCount = 2;
    EnterGoal(run);
    ASSERT_EQ(CheckCollision::GameCounter, 1);
    EXPECT_FALSE(Target()->GetComponent<engine::CircleCollider2D>()->enabled());
    run.Seconds(3);

    // Another striker-tagged ball rolls onto the target later.
    GameObject* other = run.engine().activeScene()->CreateGameObject("Intruder");
    other->tag = "Striker";
    other->transform()->SetPosition(Target()->transform()->position());
    other->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0);
    other->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
    run.Frames(3);
    EXPECT_EQ(CheckCollision::GameCounter, 1);
    EXPECT_EQ(LevelInfo::GetLevelInfo(2)->stars, 2);
}

TEST(GoalOnce, AnotherBodyThroughTheTargetChangesNothing) {
    playtest::PlayRun run(2);
    GameObject* other = run.engine().activeScene()->CreateGameObject("Pebble");
    other->transform()->SetPosition(Target()->transform()->position() + engine::Vec3{0, -2, 0});
    auto* body = other->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(0);
    other->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
    body->SetVelocity({0, 8});
    run.Frames(20);  // 2.7 units: through the target, not yet at a wall
    EXPECT_EQ(body->velocity(), Vec2(0, 8));
    run.Frames(10);
    EXPECT_EQ(CheckCollision::GameCounter, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 2);  // as the level's start stored it
    EXPECT_FALSE(CheckCollision::IsGameOver);
    EXPECT_TRUE(Target()->GetComponent<engine::CircleCollider2D>()->enabled());
    EXPECT_FALSE(LevelInfo::GetLevelInfo(2));

    EnterGoal(run);  // the striker still completes the level
    EXPECT_EQ(CheckCollision::GameCounter, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 3);
    EXPECT_TRUE(LevelInfo::GetLevelInfo(2));
}

TEST(GoalSkip, WithoutABodyOnlyTheLevelSkipCompletes) {
    playtest::PlayRun run(5);
    DragFromAnywhere::MovesCount = 4;
    CheckCollision* goal = run.Goal();
    goal->OnGoal(nullptr);
    EXPECT_EQ(CheckCollision::GameCounter, 0);
    EXPECT_FALSE(LevelInfo::GetLevelInfo(5));

    goal->skipLevel = true;
    goal->OnGoal(nullptr);
    EXPECT_EQ(CheckCollision::GameCounter, 1);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_EQ(LevelInfo::GetLevelInfo(5)->stars, 3);
    EXPECT_EQ(goal->EARNED_COINS, 100);
    goal->LevelCompleteVisible();
    run.Seconds(0.3f);
    EXPECT_TRUE(goal->VictoryScreen->activeSelf());
}

}  // namespace

// How a shot feels, on an empty field (a level file whose one record has no walls): how far the
// strongest shots go, that the ball nearly rests before the shot's 3 s are over, and that no shot
// comes near Box2D's speed cap of 100 units/s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "tests/game/PlayFixture.h"

using engine::Vec2;

namespace {

constexpr int kEmptyLevel = 1;

// Packaged data whose level file holds one board without tiles, ball and target at the origin.
class EmptyField {
  public:
    EmptyField() : previous_(engine::Application::dataPath()) {
        std::filesystem::create_directories(dir_.path() / "Json");
        std::ofstream(dir_.path() / "Json" / "save.json")
            << R"({"Level1":{"t":{"l":{}},"p":{"StrikerPosition":[0,0,0],"TargetPosition":[0,0,0],)"
               R"("ObstacleArr":{"r":{},"l":{}},"CameraSize":0,"GridPosition":[0,0,0],)"
               R"("GridRotation":[0,0,0],"GridScale":[0,0,0]}}})";
        engine::Application::SetDataPath(dir_.str());
    }
    ~EmptyField() { engine::Application::SetDataPath(previous_); }

  private:
    testsupport::TempDir dir_;
    std::string previous_;
};

TEST(PlayFeel, AFullDragCrossesABoardAndComesNearlyToRestWithinTheShot) {
    struct Case {
        Vec2 drag;
        float minDistance, maxDistance;
    } cases[] = {
        {{0, -6}, 14, 16},         // full straight drag: about 15 units, a board's height
        {{-6, -6}, 19.5f, 22.5f},  // full diagonal: 1.41 times that
        {{0, -2.6f}, 5.5f, 7.5f},  // the power bar is full from here on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
        EmptyField field;
        playtest::PlayRun run(kEmptyLevel);
        // Striker and target both stand at the origin of an empty level: move the target away
        // before the first physics step.
        ASSERT_EQ(CheckCollision::GameCounter, 0);
        engine::GameObject::FindWithTag("Player")->transform()->SetPosition({100, 100, 0});
        const Vec2 start = run.StrikerPosition();
        run.Shoot(c.drag);
        run.Frames(2);
        EXPECT_LT(run.Body()->velocity().magnitude(), 40);  // far below the cap
        run.Seconds(2.9f);                                  // just before the shot ends and stops the ball
        ASSERT_TRUE(DragFromAnywhere::StrikerInMovement);
        float distance = Vec2::Distance(run.StrikerPosition(), start);
        EXPECT_GE(distance, c.minDistance);
        EXPECT_LE(distance, c.maxDistance);
        EXPECT_LT(run.Body()->velocity().magnitude(), 0.5f);
        // The shot goes opposite to the drag.
        Vec2 way = (run.StrikerPosition() - start).normalized();
        EXPECT_NEAR(Vec2::Dot(way, -c.drag.normalized()), 1, 1e-3);
    }
}

}  // namespace

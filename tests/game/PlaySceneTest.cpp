// The play scene as the app builds it, with the shipped level file.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CameraShake.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/LevelSelector.h"
#include "game/SceneSwitch.h"
#include "game/Zoom_Pan.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PlayScene.h"
#include "support/TempDir.h"
#include "tests/game/PlayFixture.h"

using engine::GameObject;

namespace {

// Each test gets its own engine and its own preferences file in a temporary folder. PlayerPrefs
// and LevelSelector are reached through statics, so their state is shared by the whole process and
// has to be set up here or in the test itself.
class PlaySceneTest : public ::testing::Test {
  protected:
    // Close comes first because an earlier test in the same process may have left a file open. The
    // scenes must be registered before any test loads one by name.
    void SetUp() override {
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.file("prefs.json"));
        game::RegisterScenes(engine);
    }
    void TearDown() override { engine::PlayerPrefs::Close(); }

    // Declared before the engine, so it is destroyed after it: the folder still exists while the
    // engine shuts down.
    testsupport::TempDir dir;
    engine::Engine engine;
};

TEST_F(PlaySceneTest, TheSelectedLevelIsBuiltFromTheLevelFile) {
    // The level has to be selected before the load, because the scene is built for the level
    // selected at that moment.
    game::ApplyStartOptions(3);
    ASSERT_TRUE(engine.LoadSceneNow("PlayScene"));
    engine.Frame(1.f / 60);

    auto text = engine::Resources::LoadText("Json/save");
    ASSERT_TRUE(text);
    auto root = nlohmann::ordered_json::parse(*text);
    // The placement is taken by position, as the second member of the level's record, so the parse
    // must use ordered_json, which keeps the file's order. Plain json sorts by key: in a record
    // with "t" before "p", like the one in PlayFeelTest.cpp, it would put "p" first and this line
    // would pick the tiles.
    const auto& placement = std::next(root["Level3"].begin()).value();

    GameObject* striker = GameObject::FindWithTag("Striker");
    GameObject* target = GameObject::FindWithTag("Player");
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    GameObject* grid = GameObject::Find("Grid");
    ASSERT_TRUE(striker && target && camera && grid);
    EXPECT_FLOAT_EQ(striker->transform()->position().x, placement["StrikerPosition"][0].get<float>());
    EXPECT_FLOAT_EQ(striker->transform()->position().y, placement["StrikerPosition"][1].get<float>());
    EXPECT_FLOAT_EQ(target->transform()->position().y, placement["TargetPosition"][1].get<float>());
    EXPECT_FLOAT_EQ(camera->GetComponent<engine::Camera>()->orthographicSize,
                    placement["CameraSize"].get<float>());
    // A perspective camera at the distance where its 60 degree view shows the camera size.
    EXPECT_FALSE(camera->GetComponent<engine::Camera>()->orthographic);
    // Half of the 60 degree view is 30 degrees, or pi/6, and the camera size is the half height
    // seen at the board. A size of 5 gives 5 / 0.577, so the camera stands at z = -8.66.
    EXPECT_NEAR(camera->transform()->position().z,
                -placement["CameraSize"].get<float>() / std::tan(engine::kPi / 6), 1e-4);
    EXPECT_NE(grid->transform()->Find("TileMap 1"), nullptr);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 3);

    ASSERT_NE(striker->GetComponent<engine::SpriteRenderer>(), nullptr);
    auto* trail = striker->GetComponent<engine::TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->enabled());
    EXPECT_EQ(trail->blend, engine::BlendMode::Additive);
    GameObject* coins = GameObject::FindWithTag("Coins");
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->GetComponent<engine::Text>()->text, "0");
}

// Zero and negative options leave the selection as it was, while 12 replaces it.
TEST_F(PlaySceneTest, OnlyAPositiveStartLevelIsTaken) {
    struct Case {
        int option, selected;
    } cases[] = {{0, 1}, {-4, 1}, {12, 12}};
    for (const auto& c : cases) {
        // The selection is static and outlives a row, so it is put back to 1 each time. Otherwise
        // a refused option placed after the row with 12 would still read 12.
        LevelSelector::SELECTED_LEVEL = 1;
        game::ApplyStartOptions(c.option);
        EXPECT_EQ(LevelSelector::SELECTED_LEVEL, c.selected) << c.option;
    }
}

TEST_F(PlaySceneTest, ThePaletteNamesEveryTileAndOnlyWallsAreSolid) {
    auto palette = game::PlayScene::TilePalette();
    // The single 1 in the sum is the speed pad, which has no name list of its own. A tile added to
    // the palette but to none of the lists fails here.
    ASSERT_EQ(palette.size(), game::PlayScene::WallTileNames().size() +
                                  game::PlayScene::FloorTileNames().size() + 1 +
                                  game::PlayScene::SliderTiles().size());
    for (const auto& tile : palette) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: "Wall_" further inside a name does not count.
        bool wall = tile->name.rfind("Wall_", 0) == 0;
        EXPECT_EQ(tile->colliderType, wall ? engine::TileColliderType::Grid : engine::TileColliderType::None)
            << tile->name;
        // Only the speed pad and the slider tiles make an object at their cells.
        const bool acts = tile->name == game::PlayScene::kPadTileName || tile->name.rfind("Slider", 0) == 0;
        EXPECT_EQ(static_cast<bool>(tile->gameObject), acts) << tile->name;
    }
}

// A plain TEST, not the fixture, because the fixture's engine would live through the whole test.
// The inner block ends the first engine before the second starts, and the 9 left in the static
// must not carry over.
TEST(LevelSelectorRun, TheSelectedLevelIsBackToOneAtEveryAppStart) {
    {
        engine::Engine first;
        LevelSelector::SELECTED_LEVEL = 9;
    }
    engine::Engine second;
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 1);
}

}  // namespace

// What the play components expect to find in the scene, and the panel's ways out.
namespace {

TEST(PlaySceneLayout, TheSceneGivesThePlayComponentsWhatTheyUse) {
    playtest::PlayRun run(2);
    CheckCollision* goal = run.Goal();
    ASSERT_NE(goal, nullptr);
    GameObject* victory = goal->VictoryScreen.Get();
    ASSERT_NE(victory, nullptr);
    EXPECT_FALSE(victory->activeSelf());
    EXPECT_EQ(victory->transform()->GetChild(0)->gameObject()->name, "Panel");  // the effect parent
    engine::Transform* stars = victory->transform()->Find("Panel/Stars");
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->childCount(), 3);
    EXPECT_TRUE(goal->FilledStar);
    EXPECT_TRUE(goal->OverlayScreen->activeSelf());
    EXPECT_TRUE(engine::Resources::FindPrefab("Prefabs/CFX2_PickupStar"));
    EXPECT_TRUE(engine::Resources::FindPrefab("Prefabs/ShockWave"));

    DragFromAnywhere* drag = run.Drag();
    EXPECT_EQ(drag->levelInc.size(), 7u);
    EXPECT_FLOAT_EQ(drag->dragLimit, 6);
    EXPECT_EQ(drag->Striker.Get(), run.Striker());
    // Shake on the rig, pan and zoom on the camera inside it.
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    ASSERT_NE(camera->transform()->parent(), nullptr);
    EXPECT_NE(camera->transform()->parent()->gameObject()->GetComponent<CameraShake>(), nullptr);
    EXPECT_NE(camera->GetComponent<Zoom_Pan>(), nullptr);
    // The static instance must be the very component on the rig, as a shake started through it
    // would otherwise move something else.
    EXPECT_EQ(CameraShake::Instance.Get(),
              camera->transform()->parent()->gameObject()->GetComponent<CameraShake>());

    // The tags are easily confused: "Player" is the target and "Striker" is the ball. The target
    // is a trigger, so the ball's arrival is noticed without the ball bouncing off it.
    auto* trigger = GameObject::FindWithTag("Player")->GetComponent<engine::CircleCollider2D>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    auto* body = run.Body();
    EXPECT_TRUE(body->freezeRotation());
    EXPECT_EQ(body->collisionDetectionMode(), engine::CollisionDetectionMode2D::Continuous);
    EXPECT_NE(run.Striker()->GetComponent<engine::BoxCollider2D>(), nullptr);
}

// Works only while a play scene is loaded, and the name must be a direct child of the panel, since
// nothing is checked for null. The walk starts at the goal's own reference to the victory screen,
// which is still inactive when these tests press its buttons. The returned button goes away with
// the scene.
engine::Button* PanelButton(const char* name) {
    engine::Transform* panel = CheckCollision::Instance->VictoryScreen->transform()->Find("Panel");
    return panel->Find(name)->gameObject()->GetComponent<engine::Button>();
}

// Next moves from 1 to 2 and wraps from 60 to 1. Replay and back keep the level, and only back
// leads to another scene.
TEST(PlaySceneLayout, ThePanelButtonsNavigateAndNextAdvancesTheLevel) {
    struct Case {
        int level;
        const char* button;
        int selected;
        const char* scene;
    } cases[] = {{1, "NextButton", 2, "PlayScene"},
                 {60, "NextButton", 1, "PlayScene"},
                 {5, "ReplayButton", 5, "PlayScene"},
                 {5, "BackButton", 5, "LevelScene"}};
    for (const auto& c : cases) {
        playtest::PlayRun run(c.level);
        // A replay ends in a scene with the same name, so the name alone cannot show that it was
        // rebuilt. The weak reference turns empty once the old striker is destroyed.
        engine::WeakRef<GameObject> oldStriker(run.Striker());
        PanelButton(c.button)->onClick.Invoke();
        // The level changes within the press itself, while the scene change is looked for only
        // after the frames below.
        EXPECT_EQ(LevelSelector::SELECTED_LEVEL, c.selected) << c.button;
        run.Frames(2);
        EXPECT_FALSE(oldStriker) << "the play scene was left or built again";
        EXPECT_EQ(run.engine().activeScene()->name(), c.scene) << c.button;
    }
}

TEST(PlaySceneLayout, ReplayAndBackStayQuietWhileTheStrikerIsPulledIn) {
    playtest::PlayRun run(3);
    engine::WeakRef<GameObject> striker(run.Striker());
    SceneSwitch::Enabled = false;
    PanelButton("ReplayButton")->onClick.Invoke();
    PanelButton("BackButton")->onClick.Invoke();
    // As many frames as the navigation test above allows for a scene change, so a press that got
    // through would show.
    run.Frames(2);
    EXPECT_TRUE(striker) << "the scene was left while navigation was off";
    // Next level is not guarded.
    PanelButton("NextButton")->onClick.Invoke();
    // The blocked presses left the selection at 3, so next makes it 4.
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 4);
}

}  // namespace

// The shipped level file, level by level in the real play scene: what a player would meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Tilemap.h"
#include "game/CheckCollision.h"
#include "game/LevelInfo.h"
#include "game/LevelSelector.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PlayScene.h"
#include "support/TempDir.h"
#include "tests/game/PlayFixture.h"

using engine::GameObject;
using Json = nlohmann::ordered_json;

namespace {

// A missing resource gives a null value and malformed text a discarded one, since parsing runs
// with exceptions turned off. Neither is an object, so callers tell a bad file by is_object().
Json ShippedLevelFile() {
    auto text = engine::Resources::LoadText("Json/save");
    if (!text) return Json();
    return Json::parse(*text, nullptr, false);
}

TEST(LevelFile, HoldsConsecutiveRecordsFromLevel1) {
    Json root = ShippedLevelFile();
    ASSERT_TRUE(root.is_object());
    int n = 0;
    // The ordered JSON type iterates in file order; sorted keys would put "Level10" before
    // "Level2". A gap fails at the record after it: Level1 followed by Level3 is compared with
    // "Level2".
    for (auto it = root.begin(); it != root.end(); ++it) EXPECT_EQ(it.key(), "Level" + std::to_string(++n));
    EXPECT_GE(n, 12);
    EXPECT_LE(n, LevelSelector::numberOfLevels);
}

TEST(LevelFile, EveryTileNamesAPaletteTile) {
    std::set<std::string> names;
    for (const auto& t : game::PlayScene::TilePalette()) names.insert(t->name);
    Json root = ShippedLevelFile();
    for (auto level = root.begin(); level != root.end(); ++level)
        for (const auto& layer : level.value().begin().value().begin().value())
            for (const auto& tile : layer)
                EXPECT_TRUE(names.count(tile["SpriteName"])) << level.key() << " " << tile;
}

class ShippedLevelTest : public ::testing::TestWithParam<int> {
  protected:
    // The order matters: preferences move to a file in the temporary directory before any game
    // code runs, and the scenes are registered and the level number applied before the play scene
    // loads. The tile layers are collected after one frame.
    void SetUp() override {
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.file("prefs.json"));
        game::RegisterScenes(engine);
        game::ApplyStartOptions(GetParam());
        engine.LoadSceneNow("PlayScene");
        engine.Frame(1.f / 60);
        for (auto* map : GameObject::Find("Grid")->GetComponentsInChildren<engine::Tilemap>())
            layers.push_back(map);
    }
    // Runs before the members are destroyed, so the preferences are closed while the temporary
    // directory object still exists.
    void TearDown() override { engine::PlayerPrefs::Close(); }

    // True when some layer draws the cell under `world` and none has a wall there.
    bool OnOpenFloor(engine::Vec3 world) const {
        bool drawn = false;
        for (auto* map : layers) {
            auto tile = map->GetTile(map->WorldToCell(world));
            // A wall on one layer settles it, whatever the other layers draw there. A cell without
            // a tile on any layer leaves drawn false, so a piece off the board fails as well.
            if (tile && tile->solid()) return false;
            drawn = drawn || tile != nullptr;
        }
        return drawn;
    }

    testsupport::TempDir dir;
    engine::Engine engine;
    // Borrowed from the loaded scene, so valid only while it stays loaded.
    std::vector<engine::Tilemap*> layers;
};

TEST_P(ShippedLevelTest, PiecesStandOnOpenFloor) {
    ASSERT_FALSE(layers.empty());
    EXPECT_TRUE(OnOpenFloor(GameObject::FindWithTag("Striker")->transform()->position())) << "striker";
    EXPECT_TRUE(OnOpenFloor(GameObject::FindWithTag("Player")->transform()->position())) << "target";
    // A level without sliders passes here with nothing to check.
    for (const char* tag : {"Obstacle_Right", "Obstacle_Left"})
        for (auto* o : GameObject::FindGameObjectsWithTag(tag))
            EXPECT_TRUE(OnOpenFloor(o->transform()->position()))
                << tag << " at " << o->transform()->position().x << ", " << o->transform()->position().y;
}

TEST_P(ShippedLevelTest, TheBoardFitsAPortraitScreen) {
    float size = GameObject::FindWithTag("MainCamera")->GetComponent<engine::Camera>()->orthographicSize;
    // The camera looks at the origin; every cell corner must be inside the 9:16 view.
    float reachX = 0, reachY = 0;
    // CellToLocal gives a cell's corner, so adding 0 or 1 on each axis visits all four. The
    // largest absolute value covers both sides of the origin.
    for (auto* map : layers)
        for (const auto& [cell, tile] : map->cells())
            for (int dx : {0, 1})
                for (int dy : {0, 1}) {
                    engine::Vec3 corner = map->transform()->TransformPoint(
                        map->CellToLocal({cell.x + dx, cell.y + dy, cell.z}));
                    reachX = std::max(reachX, std::fabs(corner.x));
                    reachY = std::max(reachY, std::fabs(corner.y));
                }
    // The orthographic size is half the view's height, so half the width at 9:16 is size * 9 / 16:
    // a size of 8 allows 4.5 sideways and 8 up or down.
    EXPECT_LE(reachX, size * 9 / 16) << "camera size " << size;
    EXPECT_LE(reachY, size) << "camera size " << size;
}

// Supplies the test parameters while GoogleTest registers the tests, before a fixture has built an
// engine. Counting stops at the first missing number, so levels after a gap get no tests; the
// consecutive-records test reports the gap. An unreadable file gives an empty list.
std::vector<int> ShippedLevels() {
    std::vector<int> out;
    Json root = ShippedLevelFile();
    for (int n = 1; root.is_object() && root.contains("Level" + std::to_string(n)); ++n) out.push_back(n);
    return out;
}

// Whether any slider's collider covers a point of the goal ring (its centre or its rim).
bool SliderOnTheGoal(engine::Vec2 goal) {
    const float r = game::PlayScene::kTargetTriggerRadius;
    // Index -1 is the centre; 0 to 7 are rim points 45 degrees (0.785398 radians) apart, so index
    // 2 lies straight above the goal.
    for (int i = -1; i < 8; ++i) {
        engine::Vec2 p = goal;
        if (i >= 0) p = p + engine::Vec2{std::cos(i * 0.785398f), std::sin(i * 0.785398f)} * r;
        for (auto* c : engine::Physics2D::OverlapPointAll(p))
            if (c->gameObject()->CompareTag("Obstacle_Right") || c->gameObject()->CompareTag("Obstacle_Left"))
                return true;
    }
    return false;
}

// Obstacles slide for as long as a player waits. They keep off the target: a slider resting on
// the goal would hide it and block the shot. Only the striker completes a level, so a level left
// alone stays open, its progress as it was.
class IdleLevelTest : public ::testing::TestWithParam<int> {};

TEST_P(IdleLevelTest, ALevelLeftAloneDoesNotComplete) {
    const int level = GetParam();
    playtest::PlayRun run(level);
    const engine::Vec2 goal = GameObject::FindWithTag("Player")->transform()->position().xy();
    int covered = 0;
    // 1200 frames, which is 20 seconds at 60 frames a second.
    const int frames = 20 * 60;
    for (int i = 0; i < frames; ++i) {
        // Checked after every single frame, so a slider that only passes over the goal is counted
        // too.
        run.Frames(1);
        if (SliderOnTheGoal(goal)) ++covered;
    }
    // The percentage is a whole number rounded down: 90 covered frames of 1200 read as 7%.
    EXPECT_EQ(covered, 0) << "a slider covers the goal " << 100 * covered / frames << "% of the time";
    EXPECT_EQ(CheckCollision::GameCounter, 0);
    EXPECT_FALSE(LevelInfo::GetLevelInfo(level));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), level);
}

// The generator names each case after its level, such as Level3, so a failure shows which level to
// open.
INSTANTIATE_TEST_SUITE_P(Levels, IdleLevelTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace

// Field hazards on real physics: sliding obstacles that turn at every contact, the speed
// halving on "Aimer" contacts, and the contact bursts, hit sound and wall shake.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tween/TweenSystem.h"
#include "game/CameraShake.h"
#include "game/Obstacle.h"
#include "game/ShockWaveHandler.h"
#include "game/scenes/PlayScene.h"
#include "game/scenes/Prefabs.h"
#include "game/speedController.h"
#include "support/LogCapture.h"
#include "tests/game/PlayFixture.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// A bare world with physics and the effect templates; walls are a tile layer named like the
// loader names them.
class HazardWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.AddSystem(std::make_unique<engine::Physics2D>());
        engine.AddSystem(std::make_unique<engine::TweenSystem>());
        engine.RegisterScene("Field", [](engine::Scene&) {});
        engine.LoadSceneNow("Field");
        game::Prefabs::Register();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60.f);
    }
    // Solid cells; the layer is named "TileMap 1".
    GameObject* Walls(const std::vector<engine::Vector3Int>& cells) {
        GameObject* go = GameObject::Create("TileMap 1");
        auto* map = go->AddComponent<engine::Tilemap>();
        auto wall = std::make_shared<engine::Tile>();
        wall->name = "Wall_Cyan";
        wall->colliderType = engine::TileColliderType::Grid;
        for (auto c : cells) map->SetTile(c, wall);
        go->AddComponent<engine::TilemapCollider2D>();
        return go;
    }
    // Two columns of wall at x = -4 and x = 3 (inner edges at -3 and 3), y -3..3.
    void SideWalls() {
        std::vector<engine::Vector3Int> cells;
        for (int y = -3; y <= 3; ++y) {
            cells.push_back({-4, y, 0});
            cells.push_back({3, y, 0});
        }
        Walls(cells);
    }
    Obstacle* MakeObstacle(const engine::Prefab& prefab, Vec2 at, float angle = 0) {
        GameObject* go = engine::Instantiate(prefab, {at.x, at.y, 0}, {});
        go->transform()->SetEulerAngles({0, 0, angle});
        return go->GetComponent<Obstacle>();
    }
    GameObject* StaticBox(Vec2 at, Vec2 size) {
        GameObject* go = GameObject::Create("Block");
        go->transform()->SetPosition({at.x, at.y, 0});
        go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        return go;
    }
    int BurstCount() const {
        int n = 0;
        for (GameObject* go : engine.activeScene()->AllObjects())
            if (go->name == "ShockWave" && !go->IsDestroyRequested()) ++n;
        return n;
    }

    engine::Engine engine;
};

TEST_F(HazardWorld, AnObstacleBetweenTwoWallsOscillatesForeverAtItsSpeed) {
    SideWalls();
    Obstacle* obstacle = MakeObstacle(game::PlayScene::RightObstacleTemplate(), {0, 0});
    auto* body = obstacle->GetComponent<engine::Rigidbody2D>();
    float minX = 0, maxX = 0;
    int turns = 0, lastTurn = -10;
    float lastDirection = 1;
    for (int frame = 0; frame < 600; ++frame) {
        Frames(1);
        Vec3 p = obstacle->transform()->position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        EXPECT_NEAR(p.y, 0, 1e-3);
        // The wall stops it in the step it turns (read until the next step, which may be a
        // frame later); otherwise it runs at its speed.
        if (obstacle->direction.x != lastDirection) {
            ++turns;
            lastTurn = frame;
        } else if (frame > 1 && frame > lastTurn + 1) {
            EXPECT_NEAR(body->velocity().magnitude(), game::PlayScene::kObstacleSpeed, 1e-3) << frame;
        }
        lastDirection = obstacle->direction.x;
    }
    // It reaches each wall (inner edges at -3 and 3, half length 0.75) and never passes it.
    EXPECT_NEAR(maxX, 2.25f, 0.06f);
    EXPECT_NEAR(minX, -2.25f, 0.06f);
    EXPECT_GE(turns, 4);  // about 2.25 s a crossing over 10 s
}

TEST_F(HazardWorld, ObstaclesStartByTheirTagAndATurnedOneSlidesAlongItsAngle) {
    struct Case {
        engine::Prefab prefab;
        float angle;
        Vec2 velocity;
    } cases[] = {
        {game::PlayScene::RightObstacleTemplate(), 0, {2, 0}},
        {game::PlayScene::LeftObstacleTemplate(), 0, {-2, 0}},
        {game::PlayScene::RightObstacleTemplate(), 90, {0, 2}},
        {game::PlayScene::LeftObstacleTemplate(), 45, {-1.4142f, -1.4142f}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        MakeObstacle(cases[i].prefab, {static_cast<float>(i) * 10, 0}, cases[i].angle);
    auto obstacles = engine.activeScene()->AllObjects();
    Frames(30);
    std::size_t k = 0;
    for (GameObject* go : obstacles) {
        auto* obstacle = go->GetComponent<Obstacle>();
        if (!obstacle) continue;
        Vec2 v = go->GetComponent<engine::Rigidbody2D>()->velocity();
        EXPECT_NEAR(v.x, cases[k].velocity.x, 1e-3) << k;
        EXPECT_NEAR(v.y, cases[k].velocity.y, 1e-3) << k;
        // Moved along the angle, not turned by its body.
        EXPECT_NEAR(go->transform()->eulerAngles().z, std::fmod(cases[k].angle + 360, 360.f), 1e-2) << k;
        ++k;
    }
    EXPECT_EQ(k, std::size(cases));
}

TEST_F(HazardWorld, AnUntaggedObstacleNeverMoves) {
    GameObject* go = engine::Instantiate(game::PlayScene::RightObstacleTemplate(), {1, 1, 0}, {});
    go->tag = "Untagged";
    Frames(30);
    EXPECT_EQ(go->GetComponent<Obstacle>()->direction, Vec3(0, 0, 0));
    EXPECT_NEAR(go->transform()->position().x, 1, 1e-4);
}

TEST_F(HazardWorld, EachContactInAStepTurnsTheObstacleOnce) {
    struct Case {
        int touching;
        float direction;
    } cases[] = {{1, -1}, {2, 1}};
    for (const auto& c : cases) {
        engine.LoadSceneNow("Field");
        // Blocks touching the ends of the 1.5-unit box from the start.
        Obstacle* obstacle = MakeObstacle(game::PlayScene::RightObstacleTemplate(), {0, 0});
        StaticBox({1.0f, 0}, {0.5f, 0.5f});
        if (c.touching == 2) StaticBox({-1.0f, 0}, {0.5f, 0.5f});
        Frames(2);  // one physics step: both contacts begin in it
        EXPECT_EQ(obstacle->direction.x, c.direction) << c.touching;
    }
}

TEST_F(HazardWorld, OnlyAnAimerHalvesTheCarriersSpeed) {
    struct Case {
        const char* tag;
        Vec2 after;
    } cases[] = {{"Aimer", {2, -1}}, {"Untagged", {4, -2}}, {"Obstacle_Left", {4, -2}}};
    for (const auto& c : cases) {
        GameObject* carrier = GameObject::Create("Ball");
        auto* body = carrier->AddComponent<engine::Rigidbody2D>();
        auto* own = carrier->AddComponent<engine::CircleCollider2D>();
        auto* control = carrier->AddComponent<speedController>();
        GameObject* bumper = StaticBox({5, 5}, {1, 1});
        bumper->tag = c.tag;
        Frames(1);
        body->SetVelocity({4, -2});
        engine::Collision2D hit(bumper->GetComponent<engine::Collider2D>(), own, {-4, 2}, {});
        control->OnCollisionEnter2D(hit);
        EXPECT_EQ(body->velocity(), c.after) << c.tag;
    }
}

// The board's speed pads: tiles whose cells get "Aimer" triggers; the ball rolls over them and
// loses half its speed at each one it enters.
TEST_F(HazardWorld, EverySpeedPadTheBallRollsOntoHalvesItsSpeed) {
    engine::TilePtr pad;
    for (const auto& tile : game::PlayScene::TilePalette())
        if (tile->name == game::PlayScene::kPadTileName) pad = tile;
    ASSERT_TRUE(pad);
    struct Case {
        int pads;
        float speed;
    } cases[] = {{0, 4}, {1, 2}, {3, 0.5f}};
    for (const auto& c : cases) {
        GameObject* layer = GameObject::Create("TileMap 2");
        auto* map = layer->AddComponent<engine::Tilemap>();
        for (int i = 0; i < c.pads; ++i) map->SetTile({2 + i, 0, 0}, pad);
        GameObject* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition({0, 0.5f, 0});
        auto* body = ball->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0);
        ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
        ball->AddComponent<speedController>();
        Frames(1);
        body->SetVelocity({4, 0});
        while (ball->transform()->position().x < 8) Frames(1);
        EXPECT_NEAR(body->velocity().x, c.speed, 1e-4f) << c.pads << " pads";
        EXPECT_NEAR(body->velocity().y, 0, 1e-4f);
        GameObject::Destroy(layer);
        GameObject::Destroy(ball);
        Frames(1);
    }
}

// Slider tiles: a slider of the tile's length and speed at its cell, going the tile's way along the
// board's own x axis, tagged as the level file's obstacles of that way are.
TEST_F(HazardWorld, ASliderTileSlidesAlongItsBoardWithItsLengthAndSpeed) {
    for (const auto& kind : game::PlayScene::SliderTiles()) {
        engine::TilePtr tile;
        for (const auto& t : game::PlayScene::TilePalette())
            if (t->name == kind.tile) tile = t;
        ASSERT_TRUE(tile) << kind.tile;
        GameObject* board = GameObject::Create("Grid");
        board->transform()->SetEulerAngles({0, 0, 90});
        GameObject* layer = GameObject::Create("TileMap 2");
        layer->transform()->SetParent(board->transform(), false);
        auto* map = layer->AddComponent<engine::Tilemap>();
        map->SetTile({4, 0, 0}, tile);
        GameObject* slider = map->GetInstantiatedObject({4, 0, 0});
        ASSERT_NE(slider, nullptr) << kind.tile;
        EXPECT_EQ(slider->tag, kind.right ? "Obstacle_Right" : "Obstacle_Left");
        const Vec3 start = slider->transform()->position();
        EXPECT_NEAR(start.x, -0.5f, 1e-4f) << kind.tile;  // cell (4, 0) turned a quarter left
        EXPECT_NEAR(start.y, 4.5f, 1e-4f) << kind.tile;
        auto* box = slider->GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->size().x * slider->transform()->lossyScale().x, kind.length, 1e-4f) << kind.tile;
        Frames(31);  // about half a second of fixed steps, nothing in the way
        const Vec3 end = slider->transform()->position();
        // The board's x axis is the world's y axis; the time is that of the fixed steps run.
        EXPECT_NEAR(end.x, start.x, 1e-3f) << kind.tile;
        const float travelled = (end.y - start.y) * (kind.right ? 1 : -1);
        EXPECT_NEAR(travelled / kind.speed, 0.5f, 0.03f) << kind.tile;
        GameObject::Destroy(board);
        Frames(1);
    }
}

TEST_F(HazardWorld, AWallHitWithoutAnAudioSourceStillBurstsAndShakes) {
    GameObject* rig = GameObject::Create("CameraRig");
    rig->AddComponent<CameraShake>();
    SideWalls();
    GameObject* ball = GameObject::Create("Ball");
    auto* body = ball->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(0);
    ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
    ball->AddComponent<ShockWaveHandler>();
    testsupport::LogCapture log;
    Frames(1);
    body->SetVelocity({10, 0});
    int frames = 0;
    while (BurstCount() == 0 && frames++ < 60) Frames(1);
    ASSERT_EQ(BurstCount(), 1);
    EXPECT_EQ(log.Count("Camera shake....!!"), 1);
    auto* burst = ball->GetComponent<ShockWaveHandler>()->particleSystemObj.Get();
    ASSERT_NE(burst, nullptr);
    EXPECT_NEAR(burst->transform()->position().x, 3, 0.05);  // the wall's inner edge
    EXPECT_EQ(burst->transform()->position().z, 0);
    Frames(60);
    EXPECT_EQ(BurstCount(), 0);  // bursts remove themselves
}

// In the play scene: the striker's own hit sound, and the shake only for walls.
TEST(HazardStriker, AWallHitBurstsSoundsAndShakesAnObstacleHitDoesNotShake) {
    playtest::PlayRun run(2);
    auto* hitSound = run.Striker()->GetComponent<engine::AudioSource>();
    ASSERT_NE(hitSound, nullptr);
    ASSERT_TRUE(hitSound->clip);
    EXPECT_EQ(hitSound->clip->name(), "WallHit");
    auto* handler = run.Striker()->GetComponent<ShockWaveHandler>();

    // An obstacle right above the striker, then the wall behind it on the rebound.
    Vec2 s = run.StrikerPosition();
    engine::Instantiate(game::PlayScene::LeftObstacleTemplate(), {s.x, s.y + 1.6f, 0}, {});
    testsupport::LogCapture log;
    run.Shoot({0, -3});
    int frames = 0;
    while (!handler->particleSystemObj && frames++ < 60) run.Frames(1);
    ASSERT_TRUE(handler->particleSystemObj);
    EXPECT_EQ(log.Count("Camera shake....!!"), 0);
    ASSERT_FALSE(hitSound->voices().empty());
    EXPECT_EQ(hitSound->voices().back().clip->name(), "WallHit");
    EXPECT_TRUE(hitSound->voices().back().oneShot);

    frames = 0;
    while (log.Count("Camera shake....!!") == 0 && frames++ < 120) run.Frames(1);
    EXPECT_EQ(log.Count("Camera shake....!!"), 1);
}

// The effects switch covers the striker's own hit sound as it covers every named effect.
TEST(HazardStriker, WithEffectsOffAWallHitMakesNoSound) {
    for (const char* pref : {"On", "Off"}) {
        SCOPED_TRACE(pref);
        playtest::PlayRun run(2, true);
        engine::PlayerPrefs::SetString("SfxPref", pref);
        auto* hitSound = run.Striker()->GetComponent<engine::AudioSource>();
        auto* handler = run.Striker()->GetComponent<ShockWaveHandler>();
        Vec2 at = run.StrikerPosition();
        engine::Instantiate(game::PlayScene::LeftObstacleTemplate(), {at.x, at.y + 1.6f, 0}, {});
        run.Shoot({0, -3});
        bool sounded = false, hit = false;
        for (int frames = 0; frames < 120 && !sounded; ++frames) {
            run.Frames(1);
            sounded = !hitSound->voices().empty();
            hit = hit || handler->particleSystemObj;
        }
        EXPECT_TRUE(hit);
        EXPECT_EQ(sounded, std::string(pref) == "On");
    }
}

}  // namespace

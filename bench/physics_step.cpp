// Cost of one physics step on a board like a busy level: a walled arena with inner walls
// (about 250 wall tiles merged into outlines), six sliding obstacles whose velocity is set every
// fixed step and that turn at each contact, and a bouncing ball that never stops.
//
// BM_FixedStepFrame runs one engine frame holding exactly one fixed step (FixedUpdate of the
// obstacles, the Box2D step, write-back, callbacks, the Update pass); BM_WorldStepOnly runs the
// physics step alone; BM_TilemapRebuild is a tile edit (all outlines rebuilt) plus that step.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/tilemap/Tilemap.h"

namespace {

using namespace engine;

class Slider : public Behaviour {
  public:
    Vec2 direction{1, 0};
    float speed = 3;
    void FixedUpdate() override { GetComponent<Rigidbody2D>()->SetVelocity(direction * speed); }
    void OnCollisionEnter2D(Collision2D&) override { direction = -direction; }
};

struct Board {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Physics2D* physics = engine->AddSystem(std::make_unique<Physics2D>());
    Tilemap* map = nullptr;
    TilemapCollider2D* walls = nullptr;
    int wallTiles = 0;

    Board() {
        auto tile = std::make_shared<Tile>();
        tile->colliderType = TileColliderType::Grid;
        GameObject* go = GameObject::Create("TileMap 1");
        map = go->AddComponent<Tilemap>();
        auto put = [&](int x, int y) {
            if (!map->HasTile({x, y, 0})) ++wallTiles;
            map->SetTile({x, y, 0}, tile);
        };
        const int w = 24, h = 32;
        for (int x = 0; x < w; ++x) put(x, 0), put(x, h - 1);
        for (int y = 0; y < h; ++y) put(0, y), put(w - 1, y);
        // Inner bars leaving corridors for the obstacles, and a few pillars.
        for (int bar = 0; bar < 6; ++bar)
            for (int x = 0; x < 11; ++x) put((bar % 2 ? 12 : 1) + x, 4 + bar * 4);
        for (int p = 0; p < 4; ++p) {
            for (int dx = 0; dx < 3; ++dx)
                for (int dy = 0; dy < 3; ++dy) put(3 + p * 5 + dx, 26 + dy);
            for (int dx = 0; dx < 2; ++dx)
                for (int dy = 0; dy < 2; ++dy) put(6 + p * 5 + dx, 29 + dy);
        }
        for (int y = 1; y < h - 1; ++y) put(1, y);  // a thick left wall
        walls = go->AddComponent<TilemapCollider2D>();
        walls->SetSharedMaterial({0.1f, 0.6f});

        for (int i = 0; i < 6; ++i) {
            GameObject* o = GameObject::Create(i % 2 ? "Obstacle_Left" : "Obstacle_Right");
            o->transform()->SetPosition({4.5f + (i % 2) * 13, 2.5f + i * 4});
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->SetMass(1000);
            rb->SetGravityScale(0);
            rb->SetFreezeRotation(true);
            o->AddComponent<BoxCollider2D>()->SetSize({2, 0.8f});
            auto* s = o->AddComponent<Slider>();
            s->direction = {i % 2 ? -1.f : 1.f, 0};
            s->speed = 2.f + i * 0.5f;
        }
        GameObject* ball = GameObject::Create("Striker");
        ball->tag = "Striker";
        ball->transform()->SetPosition({11.5f, 16.5f});
        auto* rb = ball->AddComponent<Rigidbody2D>();
        rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
        auto* c = ball->AddComponent<CircleCollider2D>();
        c->SetRadius(0.4f);
        c->SetSharedMaterial({0.f, 1.f});
        rb->AddForce({-2100, 1500});
        // Settle into the running state before measuring.
        for (int i = 0; i < 50; ++i) engine->Frame(0.02f);
    }
};

void Report(benchmark::State& state, Board& b) {
    state.counters["bodies"] = b.physics->bodyCount();
    state.counters["wallTiles"] = b.wallTiles;
    state.counters["outlines"] = b.walls->outlineCount();
    state.SetItemsProcessed(state.iterations());
}

void BM_FixedStepFrame(benchmark::State& state) {
    Board b;
    for (auto _ : state) b.engine->Frame(0.02f);
    Report(state, b);
}
BENCHMARK(BM_FixedStepFrame)->Unit(benchmark::kMicrosecond);

void BM_WorldStepOnly(benchmark::State& state) {
    Board b;
    for (auto _ : state) b.physics->Simulate(0.02f);
    Report(state, b);
}
BENCHMARK(BM_WorldStepOnly)->Unit(benchmark::kMicrosecond);

void BM_TilemapRebuild(benchmark::State& state) {
    Board b;
    auto tile = std::make_shared<Tile>();
    tile->colliderType = TileColliderType::Grid;
    bool on = false;
    for (auto _ : state) {
        // Toggle a tile in a free corner: every toggle rebuilds all outlines. The step belongs to
        // the figure: Box2D's broad phase settles the new proxies only in a step, and rebuilding
        // again and again without one grows its move buffer (and the cost) without bound.
        on = !on;
        b.map->SetTile({22, 30, 0}, on ? tile : nullptr);
        b.physics->Simulate(0.02f);
    }
    Report(state, b);
}
BENCHMARK(BM_TilemapRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

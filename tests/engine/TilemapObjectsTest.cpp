// Tiles that make an object at their cell: one per cell, placed at the cell's centre under the
// tile map (so it follows the map's placement), gone with the cell's tile.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/tilemap/Tilemap.h"

namespace {

using engine::GameObject;

// Fixture with one tile map and two tiles: pad carries a function that makes an object, plain
// carries none. Tests edit cells, run a frame where deletions must finish, then compare what the
// map reports with what the scene holds.
class TileObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.RegisterScene("Board", [](engine::Scene&) {});
        engine.LoadSceneNow("Board");
        map = GameObject::Create("TileMap 1")->AddComponent<engine::Tilemap>();
        pad = std::make_shared<engine::Tile>();
        pad->name = "Pad";
        pad->gameObject = {"Pad", [] {
                               // The tag lets Pads() count objects through the scene and not
                               // through the map, so one the map has lost track of is still
                               // counted.
                               auto* go = GameObject::Create("Pad");
                               go->tag = "Aimer";
                               return go;
                           }};
        plain = std::make_shared<engine::Tile>();
        plain->name = "Floor";
    }
    int Pads() { return static_cast<int>(GameObject::FindGameObjectsWithTag("Aimer").size()); }
    void EndFrame() { engine.Frame(1.f / 60.f); }

    engine::Engine engine;
    engine::Tilemap* map = nullptr;
    engine::TilePtr pad, plain;
};

TEST_F(TileObjects, EachCellGetsOneObjectAtItsCentreThatFollowsTheMap) {
    // The map is scaled, moved and turned before any tile is set, so the object's place has to
    // pass through the whole transform.
    map->transform()->SetLocalScale({2, 2, 1});
    map->transform()->SetPosition({10, 0, 0});
    map->transform()->SetEulerAngles({0, 0, 30});
    map->SetTile({3, -1, 0}, pad);
    map->SetTile({3, -1, 0}, pad);  // the same tile again: still one object
    ASSERT_EQ(Pads(), 1);
    GameObject* go = map->GetInstantiatedObject({3, -1, 0});
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->parent(), map->transform());
    engine::Vec3 at = go->transform()->position();
    // Cell (3, -1) has its centre at (3.5, -0.5). Scaled by 2 that is (7, -1), turned by 30
    // degrees about (6.56, 2.63), and moved by 10 about (16.56, 2.63).
    engine::Vec3 expected = map->transform()->TransformPoint({3.5f, -0.5f, 0});
    EXPECT_NEAR(at.x, expected.x, 1e-4f);
    EXPECT_NEAR(at.y, expected.y, 1e-4f);
    EXPECT_NEAR(go->transform()->eulerAngles().z, 30, 1e-3f);  // turned with the map
    EXPECT_EQ(map->GetInstantiatedObject({0, 0, 0}), nullptr);
}

TEST_F(TileObjects, TheObjectGoesWithItsTile) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the map and tile as
        // arguments; it can also be compared with == below.
        void (*edit)(engine::Tilemap*, engine::TilePtr plain);
    } cases[] = {
        {"emptied",
         [](engine::Tilemap* m, engine::TilePtr) {
             m->SetTile({1, 1, 0}, nullptr);
         }},
        {"replaced",
         [](engine::Tilemap* m, engine::TilePtr p) {
             m->SetTile({1, 1, 0}, p);
         }},
        {"cleared", [](engine::Tilemap* m, engine::TilePtr) { m->ClearAllTiles(); }},
    };
    for (const auto& c : cases) {
        map->SetTile({1, 1, 0}, pad);
        // Only the "cleared" round puts a second pad here, so its count of 0 shows that clearing
        // removes both objects. The other rounds use the plain tile, which leaves the edited cell
        // as the only source of a pad.
        map->SetTile({2, 1, 0}, c.edit == cases[2].edit ? pad : plain);
        EndFrame();
        c.edit(map, plain);
        EndFrame();
        EXPECT_EQ(map->GetInstantiatedObject({1, 1, 0}), nullptr) << c.what;
        EXPECT_EQ(Pads(), 0) << c.what;
        // The map is shared by the rounds, so the tile left at (2, 1) is removed before the next
        // one.
        map->ClearAllTiles();
        EndFrame();
    }
}

}  // namespace

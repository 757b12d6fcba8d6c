#include "tools/level-author/AuthoringScene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "game/JsonSet_.h"

namespace levelauthor {

namespace {

constexpr float kAspect = 9.f / 16.f;        // portrait, 1080 x 1920
constexpr float kSideMargin = 0.5f;          // world units left and right of the board
constexpr float kBoardShareOfHeight = 0.8f;  // the HUD keeps the rest, above and below
// How far pieces reach from their centre (ball 0.6 wide, target 1, obstacles up to 2 long).
constexpr float kStrikerReach = 0.3f, kTargetReach = 0.5f, kObstacleReach = 1.f;

}  // namespace

engine::Vec3 AuthoringScene::Placement::ToWorld(engine::Vec2 board) const {
    engine::Vec3 local{board.x - cellOffset.x, board.y - cellOffset.y, 0};
    engine::Vec3 world = gridPosition + rotation * engine::Vec3::Scale(scale, local);
    world.z = 0;
    return world;
}

AuthoringScene::Placement AuthoringScene::Place(const LevelSource& level) {
    Placement p;
    p.rotation = engine::Quat::Euler(level.gridRotation);
    p.scale = level.gridScale;

    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const auto& layer : level.layers)
        for (const auto& c : layer) {
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
    if (minX > maxX) minX = maxX = minY = maxY = 0;
    int w = maxX - minX + 1, h = maxY - minY + 1;
    // Integer cells, so an odd-sized board is centred by moving the board object half a cell.
    p.cellOffset = {minX + w / 2, minY + h / 2, 0};
    engine::Vec3 centre{w / 2.f - w / 2, h / 2.f - h / 2, 0};
    p.gridPosition = level.gridPosition - p.rotation * engine::Vec3::Scale(p.scale, centre);

    float reachX = 0, reachY = 0;
    auto cover = [&](engine::Vec3 at, float r) {
        reachX = std::max(reachX, std::fabs(at.x) + r);
        reachY = std::max(reachY, std::fabs(at.y) + r);
    };
    if (!level.layers.empty()) {
        for (float x : {static_cast<float>(minX), static_cast<float>(maxX + 1)})
            for (float y : {static_cast<float>(minY), static_cast<float>(maxY + 1)})
                cover(p.ToWorld({x, y}), 0);
    }
    cover(p.ToWorld(level.striker), kStrikerReach);
    cover(p.ToWorld(level.target), kTargetReach);
    for (const auto& o : level.obstacles) cover(p.ToWorld(o.at), kObstacleReach);
    float size = std::max({(reachX + kSideMargin) / kAspect, reachY / kBoardShareOfHeight, 1.f});
    p.fittedCameraSize = std::ceil(size * 4 - 1e-3f) / 4;
    return p;
}

std::uint64_t AuthoringScene::KeySeed(int levelNumber) {
    return 0x4b65737472756eull ^ (static_cast<std::uint64_t>(levelNumber) * 0x9E3779B97F4A7C15ull);
}

JsonSet_* AuthoringScene::Build(engine::Scene& scene, const LevelSource& level,
                                const std::vector<engine::TilePtr>& palette, const std::string& savePath) {
    Placement p = Place(level);
    std::map<std::string, engine::TilePtr> tiles;
    for (const auto& t : palette)
        if (t) tiles.emplace(t->name, t);

    auto* cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>()->orthographicSize =
        level.cameraSize.value_or(p.fittedCameraSize);

    // The layers are filled while the board is unmoved, as the loader does.
    auto* board = scene.CreateGameObject("Grid");
    auto* loader = board->AddComponent<JsonSet_>();
    loader->savePath = savePath;
    loader->memberKeys = JsonSet_::SeededKeys(KeySeed(level.number));
    loader->tiles__ = palette;
    for (size_t i = 0; i < level.layers.size(); ++i) {
        auto* layerObject = scene.CreateGameObject("TileMap " + std::to_string(i + 1), board->transform());
        auto* map = layerObject->AddComponent<engine::Tilemap>();
        for (const auto& cell : level.layers[i]) map->SetTile(p.Cell(cell.x, cell.y), tiles.at(cell.tile));
        loader->allTileMaps.emplace_back(map);
    }

    auto* striker = scene.CreateGameObject("Striker");
    striker->tag = "Striker";
    striker->transform()->SetPosition(p.ToWorld(level.striker));
    auto* target = scene.CreateGameObject("Target");
    target->tag = "Player";
    target->transform()->SetPosition(p.ToWorld(level.target));

    // The save writes objects tagged "Obstacle_Left" into the first list, which the game makes
    // from its right template; so an obstacle meant to be a right one is tagged the other way.
    for (const auto& o : level.obstacles) {
        auto* go = scene.CreateGameObject(o.right ? "Obstacle (right in play)" : "Obstacle (left in play)");
        go->tag = o.right ? "Obstacle_Left" : "Obstacle_Right";
        go->transform()->SetPosition(p.ToWorld(o.at));
        go->transform()->SetEulerAngles({0, 0, level.gridRotation.z + o.angle});
    }

    board->transform()->SetLocalScale(p.scale);
    board->transform()->SetEulerAngles(level.gridRotation);
    board->transform()->SetPosition(p.gridPosition);
    return loader;
}

}  // namespace levelauthor

#include "game/scenes/PlayScene.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Text.h"
#include "game/GameHandler.h"
#include "game/JsonSet_.h"
#include "game/SceneSwitch.h"

namespace game {

namespace {

// Draw order on the board: layers, obstacles, target, the striker's trail, the striker.
constexpr int kObstacleOrder = 5;
constexpr int kTargetOrder = 10;
constexpr int kTrailOrder = 19;
constexpr int kStrikerOrder = 20;

engine::SpriteRenderer* AddSprite(engine::GameObject* go, const std::string& spriteName, int order) {
    auto* renderer = go->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = engine::SpriteLibrary::Get(spriteName);
    renderer->sortingOrder = order;
    renderer->blend = engine::BlendMode::Additive;
    return renderer;
}

engine::Prefab ObstacleTemplate(const std::string& tag, const std::string& spriteName) {
    return {tag, [tag, spriteName] {
                auto* go = engine::GameObject::Create(tag);
                go->tag = tag;
                AddSprite(go, spriteName, kObstacleOrder);
                return go;
            }};
}

}  // namespace

const std::vector<std::string>& PlayScene::WallTileNames() {
    static const std::vector<std::string> names = {"Wall_Cyan", "Wall_Magenta", "Wall_Amber", "Wall_Lime"};
    return names;
}

const std::vector<std::string>& PlayScene::FloorTileNames() {
    static const std::vector<std::string> names = {"Floor_Cyan", "Floor_Magenta", "Floor_Amber",
                                                   "Floor_Lime", "Deco_Dots",     "Deco_Grid",
                                                   "Deco_Star",  "Deco_Arrow"};
    return names;
}

const std::vector<std::string>& PlayScene::StrikerNames() {
    static const std::vector<std::string> names = {"Striker1_Free", "Striker2_100", "Striker3_200",
                                                   "Striker4_300",  "Striker5_500", "Striker6_750",
                                                   "Striker7_1000", "Striker8_1500"};
    return names;
}

const std::vector<std::string>& PlayScene::TrailNames() {
    static const std::vector<std::string> names = {"Trail1_Free", "Trail2_100", "Trail3_200",  "Trail4_300",
                                                   "Trail5_500",  "Trail6_750", "Trail7_1000", "Trail8_1500"};
    return names;
}

std::vector<engine::TilePtr> PlayScene::TilePalette() {
    std::vector<engine::TilePtr> palette;
    auto add = [&](const std::string& name, engine::TileColliderType collider) {
        auto tile = std::make_shared<engine::Tile>();
        tile->name = name;
        tile->sprite = engine::SpriteLibrary::Get(name);
        tile->colliderType = collider;
        palette.push_back(std::move(tile));
    };
    for (const auto& name : WallTileNames()) add(name, engine::TileColliderType::Grid);
    for (const auto& name : FloorTileNames()) add(name, engine::TileColliderType::None);
    return palette;
}

engine::Prefab PlayScene::LayerTemplate() {
    return {"TileMap", [] {
                auto* go = engine::GameObject::Create("TileMap");
                go->AddComponent<engine::Tilemap>();
                go->AddComponent<engine::TilemapRenderer>()->blend = engine::BlendMode::Additive;
                return go;
            }};
}

engine::Prefab PlayScene::RightObstacleTemplate() {
    return ObstacleTemplate("Obstacle_Right", "ObstacleRight");
}

engine::Prefab PlayScene::LeftObstacleTemplate() {
    return ObstacleTemplate("Obstacle_Left", "ObstacleLeft");
}

void PlayScene::Build(engine::Scene& scene) {
    auto* cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>()->orthographic = true;

    auto* grid = scene.CreateGameObject("Grid");
    auto* loader = grid->AddComponent<JsonSet_>();
    loader->Tilemap_ = LayerTemplate();
    loader->tiles__ = TilePalette();
    loader->rightObstacle = RightObstacleTemplate();
    loader->leftObstacle = LeftObstacleTemplate();

    // The store's first items are the look a player has before choosing anything.
    auto* striker = scene.CreateGameObject("Striker");
    striker->tag = "Striker";
    AddSprite(striker, StrikerNames().front(), kStrikerOrder);
    auto* trail = striker->AddComponent<engine::TrailRenderer>();
    trail->material = engine::SpriteLibrary::GetMaterial(TrailNames().front());
    trail->sortingOrder = kTrailOrder;
    trail->blend = engine::BlendMode::Additive;

    auto* target = scene.CreateGameObject("Target");
    target->tag = "Player";
    AddSprite(target, "Target", kTargetOrder);

    auto* coins = scene.CreateGameObject("Coins");
    coins->tag = "Coins";
    coins->AddComponent<engine::Text>();

    auto* handler = scene.CreateGameObject("GameHandler")->AddComponent<GameHandler>();
    handler->striker = striker;
    for (const auto& name : StrikerNames())
        if (auto sprite = engine::SpriteLibrary::Get(name)) handler->strikers.push_back(sprite);
    for (const auto& name : TrailNames())
        if (auto material = engine::SpriteLibrary::GetMaterial(name)) handler->trails.push_back(material);

    // --- Navigation: Esc (Android's back) goes back to the levels, R replays; the buttons of the
    // HUD and of the level-complete panel call the same component.
    auto* navigation = scene.CreateGameObject("SceneSwitch")->AddComponent<SceneSwitch>();
    navigation->onEscape = SceneSwitch::EscapeAction::OpenLevel;
    navigation->replayOnR = true;
    // --- end of navigation
}

}  // namespace game

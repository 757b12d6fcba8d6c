#include "game/scenes/PlayScene.h"

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CameraShake.h"
#include "game/Catalogue.h"
#include "game/CheckCollision.h"
#include "game/Accessibility.h"
#include "game/DragFromAnywhere.h"
#include "game/KeyboardShot.h"
#include "game/GameHandler.h"
#include "game/JsonSet_.h"
#include "game/GameTexts.h"
#include "game/LevelSelector.h"
#include "game/Obstacle.h"
#include "game/SceneSwitch.h"
#include "game/Services.h"
#include "game/PlayAreaFit.h"
#include "game/ShockWaveHandler.h"
#include "game/Zoom_Pan.h"
#include "game/scenes/Prefabs.h"
#include "game/speedController.h"

namespace game {

namespace {

// "LEVEL 7", or the name of a pack level.
std::string LevelTitle() {
    std::string pack = JsonSet_::PackLevelName();
    return pack.empty() ? GameTexts::Format("play_level", {std::to_string(LevelSelector::SELECTED_LEVEL)})
                        : pack;
}

// Draw order on the board: layers, obstacles, target, the striker's trail, the striker.
constexpr int kObstacleOrder = 5;
constexpr int kTargetOrder = 10;
constexpr int kTrailOrder = 19;
constexpr int kStrikerOrder = 20;
constexpr int kStrikeEffectOrder = 18;
constexpr int kArrowOrder = 22;
constexpr int kHintOrder = 30;

engine::SpriteRenderer* AddSprite(engine::GameObject* go, const std::string& spriteName, int order) {
    auto* renderer = go->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = engine::SpriteLibrary::Get(spriteName);
    renderer->sortingOrder = order;
    renderer->blend = engine::BlendMode::Additive;
    return renderer;
}

// A heavy dynamic body: the striker bounces off it as off a wall, and walls stop it (Box2D makes
// no contacts between kinematic and static bodies). Obstacle sets its velocity every step.
// `length` stretches the art and the box along the sliding axis (the art's body is 1.5 long).
engine::Prefab ObstacleTemplate(const std::string& tag, const std::string& spriteName, float length = 1.5f,
                                float speed = PlayScene::kObstacleSpeed) {
    return {tag, [tag, spriteName, length, speed] {
                auto* go = engine::GameObject::Create(tag);
                go->transform()->SetLocalScale({length / 1.5f, 1, 1});
                go->tag = tag;
                AddSprite(go, spriteName, kObstacleOrder);
                auto* body = go->AddComponent<engine::Rigidbody2D>();
                body->SetMass(PlayScene::kObstacleMass);
                body->SetGravityScale(0);
                body->SetFreezeRotation(true);
                body->SetDrag(0);
                auto* box = go->AddComponent<engine::BoxCollider2D>();
                box->SetSize({1.5f, 0.5f});  // the art's body
                box->SetSharedMaterial({0.f, 0.f});
                go->AddComponent<Obstacle>()->speed = speed;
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

std::vector<engine::TilePtr> PlayScene::TilePalette() {
    std::vector<engine::TilePtr> palette;
    auto add = [&](const std::string& name, engine::TileColliderType collider, bool drawn = true) {
        auto tile = std::make_shared<engine::Tile>();
        tile->name = name;
        if (drawn) tile->sprite = engine::SpriteLibrary::Get(name);
        tile->colliderType = collider;
        palette.push_back(std::move(tile));
    };
    for (const auto& name : WallTileNames()) add(name, engine::TileColliderType::Grid);
    for (const auto& name : FloorTileNames()) add(name, engine::TileColliderType::None);
    add(kPadTileName, engine::TileColliderType::None);
    palette.back()->gameObject = PadTemplate();
    // Sliders of other lengths and speeds than the level file's two templates: tiles whose cell
    // gets the slider; the tile itself draws nothing (the slider draws itself as it moves).
    for (const auto& kind : SliderTiles()) {
        add(kind.tile, engine::TileColliderType::None, false);
        palette.back()->gameObject =
            ObstacleTemplate(kind.right ? "Obstacle_Right" : "Obstacle_Left",
                             kind.right ? "ObstacleRight" : "ObstacleLeft", kind.length, kind.speed);
    }
    return palette;
}

// The tile draws the pad; the object it makes at its cell is what the striker meets. A trigger, so
// the ball rolls over it (and its speedController halves its speed) instead of bouncing off.
engine::Prefab PlayScene::PadTemplate() {
    return {kPadTileName, [] {
                auto* go = engine::GameObject::Create(kPadTileName);
                go->tag = "Aimer";
                auto* box = go->AddComponent<engine::BoxCollider2D>();
                box->SetIsTrigger(true);
                box->SetSize({kPadTriggerSize, kPadTriggerSize});
                return go;
            }};
}

const std::vector<PlayScene::SliderTile>& PlayScene::SliderTiles() {
    static const std::vector<SliderTile> kinds = {
        {"SliderLong_Right", true, 3.f, kObstacleSpeed},
        {"SliderLong_Left", false, 3.f, kObstacleSpeed},
        {"SliderShort_Right", true, 1.f, 1.5f * kObstacleSpeed},
        {"SliderShort_Left", false, 1.f, 1.5f * kObstacleSpeed},
        {"SliderFast_Right", true, 1.5f, 2 * kObstacleSpeed},
        {"SliderFast_Left", false, 1.5f, 2 * kObstacleSpeed},
    };
    return kinds;
}

engine::Prefab PlayScene::LayerTemplate() {
    return {"TileMap", [] {
                auto* go = engine::GameObject::Create("TileMap");
                go->AddComponent<engine::Tilemap>();
                go->AddComponent<engine::TilemapRenderer>()->blend = engine::BlendMode::Additive;
                return go;
            }};
}

void PlayScene::AddStrikerBody(engine::GameObject* striker) {
    auto* body = striker->AddComponent<engine::Rigidbody2D>();
    body->SetMass(kStrikerMass);
    body->SetDrag(kStrikerDrag);
    body->SetGravityScale(0);
    body->SetFreezeRotation(true);  // the shot force is in body axes: they stay the world's
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    const engine::PhysicsMaterial2D bouncy{kStrikerFriction, kStrikerBounciness};
    auto* circle = striker->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(kStrikerRadius);
    circle->SetSharedMaterial(bouncy);
    // The box that is off during shots is the square inscribed in the ball: it never reaches past
    // the circle, so switching it on or off neither starts a contact nor changes a bounce.
    auto* box = striker->AddComponent<engine::BoxCollider2D>();
    box->SetSize({kStrikerRadius * 1.41f, kStrikerRadius * 1.41f});
    box->SetSharedMaterial(bouncy);

    striker->AddComponent<speedController>();
}

void PlayScene::AddGoalTrigger(engine::GameObject* target) {
    auto* trigger = target->AddComponent<engine::CircleCollider2D>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(kTargetTriggerRadius);  // the ball must be well inside the ring
}

engine::Prefab PlayScene::RightObstacleTemplate() {
    return ObstacleTemplate("Obstacle_Right", "ObstacleRight");
}

engine::Prefab PlayScene::LeftObstacleTemplate() {
    return ObstacleTemplate("Obstacle_Left", "ObstacleLeft");
}

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

// Look of the interface: light on a deep navy board.
constexpr Color kTextColor{0.93f, 0.97f, 1.f, 1.f};
constexpr Color kDimText{0.62f, 0.72f, 0.88f, 1.f};
constexpr Color kGold{1.f, 0.84f, 0.32f, 1.f};
constexpr Color kPanelTint{1.f, 1.f, 1.f, 1.f};
// The interface art is drawn at one pixel per canvas unit, while nine-slice borders are scaled as
// for 100 pixels per unit: this brings the borders back to their drawn size.
constexpr float kUiSpriteBorderScale = 100;

// A UI rectangle centred on `anchor` of its parent (0..1), shifted by `position` canvas units.
RectTransform* UiRect(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position,
                      Vec2 size) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color = Color::white(),
                        bool raycast = false) {
    auto* image = go->AddComponent<engine::Image>();
    image->sprite = sprite.empty() ? nullptr : engine::SpriteLibrary::Get(sprite);
    image->color = color;
    image->raycastTarget = raycast;
    image->preserveAspect = true;
    return image;
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, engine::TextAnchor alignment,
                      Color color = kTextColor, bool bold = false) {
    auto* label = go->AddComponent<engine::Text>();
    label->text = GameTexts::Localize(text);
    label->fontSize = size;
    label->alignment = alignment;
    label->color = color;
    label->fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    label->horizontalOverflow = engine::Text::HorizontalWrapMode::Overflow;
    label->raycastTarget = false;
    label->outlineWidth = 3;
    label->outlineColor = {0.02f, 0.02f, 0.1f, 0.9f};
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = size / 2;
    return label;
}

engine::Canvas* MakeCanvas(const std::string& name, const std::string& layer, int order) {
    RectTransform* rt = RectTransform::Create(name);
    auto* canvas = rt->gameObject()->AddComponent<engine::Canvas>();
    canvas->sortingLayerName = layer;
    canvas->sortingOrder = order;
    canvas->screenMatchMode = engine::ScreenMatchMode::Expand;
    return canvas;
}

// A round button with an icon.
engine::Button* AddButton(engine::Transform* parent, const std::string& name, Vec2 position, float size,
                          const std::string& icon, Color tint, std::function<void()> onClick) {
    RectTransform* rt = UiRect(name, parent, {0.5f, 0.5f}, position, {size, size});
    AddImage(rt->gameObject(), "ButtonRound", tint, true);
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    button->onClick.AddListener(std::move(onClick));
    RectTransform* glyph =
        UiRect("Icon", rt->transform(), {0.5f, 0.5f}, {0, 0}, {size * 0.55f, size * 0.55f});
    AddImage(glyph->gameObject(), icon, {0.04f, 0.05f, 0.14f, 1.f});
    return button;
}

// The in-play buttons keep quiet while the striker is being pulled into the target.
std::function<void()> UnlessPullingIn(std::function<void()> onClick) {
    return [onClick = std::move(onClick)] {
        if (SceneSwitch::Enabled) onClick();
    };
}

// A click handler calling one of the navigation's operations while it lives.
std::function<void()> NavCall(engine::WeakRef<SceneSwitch> nav, void (SceneSwitch::*operation)()) {
    return [nav, operation] {
        if (SceneSwitch* s = nav.Get()) (s->*operation)();
    };
}

// World: camera rig, camera, board.
GameObject* BuildCamera(engine::Scene& scene) {
    // The mount frames the board in the free part of the screen (PlayAreaFit), the shake moves
    // the rig about the mount, the pan moves the camera inside it: none overwrites another.
    GameObject* mount = scene.CreateGameObject("CameraMount");
    GameObject* rig = scene.CreateGameObject("CameraRig", mount->transform());
    rig->AddComponent<CameraShake>();
    GameObject* cameraObject = scene.CreateGameObject("Main Camera", rig->transform());
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = false;
    camera->cullingMask = ~(1u << Prefabs::kUiEffectLayer);
    cameraObject->AddComponent<Zoom_Pan>();
    return mount;
}

struct StrikerParts {
    GameObject* striker;
    GameObject* arrow;
    GameObject* filler;
    GameObject* effect;
    GameObject* hand;
};

// Shot halo: a soft glow and a ring around the ball for as long as the shot runs.
GameObject* BuildStrikeEffect(engine::Scene& scene, GameObject* striker) {
    GameObject* effect = scene.CreateGameObject("StrikeEffect", striker->transform());
    auto* glow = AddSprite(effect, "Glow", kStrikeEffectOrder);
    glow->color = {0.35f, 0.8f, 1.f, 0.55f};
    effect->transform()->SetLocalScale({0.028f, 0.028f, 1});
    GameObject* ring = scene.CreateGameObject("Ring", effect->transform());
    auto* ringSprite = AddSprite(ring, "Ring", kStrikeEffectOrder);
    ringSprite->color = {0.55f, 0.9f, 1.f, 0.7f};
    ring->transform()->SetLocalScale({0.32f, 0.32f, 1});
    auto* pulse = ring->AddComponent<engine::Animator>();
    pulse->AddState(
        engine::AnimationClip("Pulse", 0.6f)
            .Looping()
            .ScaleKeys({{0, {0.3f, 0.3f, 1}}, {0.3f, {0.36f, 0.36f, 1}}, {0.6f, {0.3f, 0.3f, 1}}}));
    return effect;
}

// Aiming arrow. The object turns to the drag direction; the art inside points the other way,
// from the ball towards where the shot will go, and the power fills it from the ball out.
// Sets the arrow and its filler in `parts`.
void BuildAimArrow(engine::Scene& scene, GameObject* striker, StrikerParts& parts) {
    GameObject* arrow = scene.CreateGameObject("AimArrow", striker->transform());
    parts.arrow = arrow;
    GameObject* art = scene.CreateGameObject("Arrow", arrow->transform());
    auto* arrowSprite = AddSprite(art, "Arrow", kArrowOrder);
    arrowSprite->color = {0.75f, 0.95f, 1.f, 0.9f};
    art->transform()->SetLocalPosition({-0.42f, 0, 0});
    art->transform()->SetLocalEulerAngles({0, 0, 90});       // the art points up; +90 turns it to -x
    art->transform()->SetLocalScale({0.0125f, 0.0140f, 1});  // 0.8 x 2.24 units
    GameObject* track = scene.CreateGameObject("PowerTrack", arrow->transform());
    track->transform()->SetLocalPosition({-0.45f, 0, 0});
    track->transform()->SetLocalEulerAngles({0, 0, 180});
    track->transform()->SetLocalScale({1.6f / 256.f, 0.2f / 24.f, 1});  // a full fill is 1.6 units
    GameObject* filler = scene.CreateGameObject("PowerFill", track->transform());
    parts.filler = filler;
    auto* fillSprite = AddSprite(filler, "PowerFill", kArrowOrder + 1);
    fillSprite->color = {1.f, 0.62f, 0.15f, 1.f};
    fillSprite->blend = engine::BlendMode::Alpha;  // a solid bar reads better than added light
}

// Drag hint: a hand that presses on the ball and pulls down, over and over.
GameObject* BuildDragHint(engine::Scene& scene, GameObject* striker) {
    GameObject* hand = scene.CreateGameObject("Hand", striker->transform());
    hand->SetActive(false);
    GameObject* handArt = scene.CreateGameObject("HandSprite", hand->transform());
    auto* handSprite = AddSprite(handArt, "HintHand", kHintOrder);
    handSprite->blend = engine::BlendMode::Alpha;
    handArt->transform()->SetLocalScale({0.011f, 0.011f, 1});
    handArt->transform()->SetLocalPosition({0.2f, -0.8f, 0});  // the fingertip on the hand's origin
    auto* handAnim = hand->AddComponent<engine::Animator>();
    handAnim->AddState(
        engine::AnimationClip("Pull", 1.6f)
            .Looping()
            .PositionKeys({{0, {0, 0, 0}}, {0.3f, {0, 0, 0}}, {1.1f, {0, -2.4f, 0}}, {1.6f, {0, -2.4f, 0}}})
            .ColorKeys({{0, {1, 1, 1, 0}},
                        {0.2f, {1, 1, 1, 1}},
                        {1.2f, {1, 1, 1, 1}},
                        {1.5f, {1, 1, 1, 0}},
                        {1.6f, {1, 1, 1, 0}}},
                       engine::AnimationClip::ColorOf(handSprite)));
    return hand;
}

// Striker feel. A full straight drag (6 units) gives 4200 x 0.02 / 3.5 = 24 units/s, a full
// diagonal 34 units/s, far below Box2D's 100 units/s cap. A drag of 1.6/s brings a full shot to
// rest after about 15 units, well within the 3 s of a shot; 0.75 bounciness keeps banks lively
// while each wall takes a quarter of the normal speed.
StrikerParts BuildStriker(engine::Scene& scene) {
    StrikerParts parts{};
    GameObject* striker = scene.CreateGameObject("Striker");
    parts.striker = striker;
    striker->tag = "Striker";
    // The ball's look is drawn as it is, not added as light: over the shot's glow an added
    // sprite washes out to white and the bought look disappears while the ball moves.
    AddSprite(striker, Catalogue::kFreeStriker, kStrikerOrder)->blend = engine::BlendMode::Alpha;
    auto* trail = striker->AddComponent<engine::TrailRenderer>();
    trail->material = engine::SpriteLibrary::GetMaterial(Catalogue::kFreeTrail);
    trail->sortingOrder = kTrailOrder;
    trail->blend = engine::BlendMode::Additive;

    PlayScene::AddStrikerBody(striker);

    auto* hitSound = striker->AddComponent<engine::AudioSource>();
    hitSound->clip = engine::AudioClip::Load("WallHit");
    hitSound->playOnAwake = false;
    hitSound->SetVolume(0.8f);
    striker->AddComponent<ShockWaveHandler>();

    parts.effect = BuildStrikeEffect(scene, striker);
    BuildAimArrow(scene, striker, parts);
    parts.hand = BuildDragHint(scene, striker);
    return parts;
}

}  // namespace

namespace {
// The bottom banner would cover the power meter and the skip button, which share the strip below
// the board: it is hidden while a level is played (the level list and the store show it again).
class HideBannerDuringPlay : public engine::Behaviour {
  public:
    void Start() override { Services::HideBanner(); }
};

// Board: the loader that builds the selected level from the level file, with its templates.
GameObject* BuildBoard(engine::Scene& scene) {
    auto* grid = scene.CreateGameObject("Grid");
    auto* loader = grid->AddComponent<JsonSet_>();
    loader->Tilemap_ = PlayScene::LayerTemplate();
    loader->tiles__ = PlayScene::TilePalette();
    loader->rightObstacle = PlayScene::RightObstacleTemplate();
    loader->leftObstacle = PlayScene::LeftObstacleTemplate();
    return grid;
}

// Target: the ring with the goal trigger.
CheckCollision* BuildTarget(engine::Scene& scene) {
    auto* target = scene.CreateGameObject("Target");
    target->tag = "Player";
    AddSprite(target, "Target", kTargetOrder);
    PlayScene::AddGoalTrigger(target);
    return target->AddComponent<CheckCollision>();
}

// Input: a transparent canvas under every other one takes the presses that nothing else takes.
DragFromAnywhere* BuildInputArea(const StrikerParts& striker) {
    engine::Canvas* inputCanvas = MakeCanvas("InputArea", "Default", 0);
    AddImage(inputCanvas->gameObject(), "", Color::clear(), true);
    auto* drag = inputCanvas->gameObject()->AddComponent<DragFromAnywhere>();
    drag->Striker = striker.striker;
    drag->ArrowVisible = striker.arrow;
    drag->ArrowFiller = striker.filler;
    drag->strikeEffect = striker.effect;
    drag->Hand = striker.hand;
    inputCanvas->gameObject()->AddComponent<KeyboardShot>()->drag = drag;
    return drag;
}

// Navigation: Esc (Android's back) goes back to the levels, R replays; the panel's buttons and
// the in-play buttons in the top bar (levels, replay, home) go through SceneSwitch, whose own
// guard keeps replay and back quiet while the striker is pulled in (next is not guarded).
engine::WeakRef<SceneSwitch> BuildNavigation(engine::Scene& scene) {
    auto* navigation = scene.CreateGameObject("SceneSwitch")->AddComponent<SceneSwitch>();
    navigation->onEscape = SceneSwitch::EscapeAction::OpenLevel;
    navigation->replayOnR = true;
    return engine::WeakRef<SceneSwitch>(navigation);
}

// What the board must leave free: the top bar above it, the power meter and the skip button
// below it.
struct OverlayParts {
    GameObject* overlay;
    RectTransform* topBar;
    RectTransform* meter;
    RectTransform* skip;
};

// The top bar spans the window: the way back and the replay at its left end, the level and the
// moves in the middle, the coins and the way home at its right end. One row, so the board keeps
// the rest of the screen.
RectTransform* BuildTopBar(engine::Transform* overlayRoot, DragFromAnywhere* drag,
                           const engine::WeakRef<SceneSwitch>& nav) {
    RectTransform* topBar = RectTransform::Create("TopBar", overlayRoot);
    topBar->SetAnchors({0, 1}, {1, 1});
    topBar->SetPivot({0.5f, 1});
    topBar->SetSizeDelta({0, 190});
    topBar->SetAnchoredPosition({0, 0});
    AddImage(topBar->gameObject(), "", {0.02f, 0.03f, 0.1f, 0.55f});
    RectTransform* navLeft = UiRect("NavLeft", topBar->transform(), {0, 0.5f}, {155, 0}, {270, 130});
    RectTransform* navRight = UiRect("NavRight", topBar->transform(), {1, 0.5f}, {-90, 0}, {130, 130});
    RectTransform* levelText = UiRect("LevelText", topBar->transform(), {0.5f, 0.5f}, {-70, 34}, {340, 80});
    AddText(levelText->gameObject(), LevelTitle(), 62, engine::TextAnchor::MiddleCenter, kTextColor, true);
    RectTransform* movesText = UiRect("MovesText", topBar->transform(), {0.5f, 0.5f}, {-70, -44}, {300, 64});
    drag->MovesCountTxt = AddText(movesText->gameObject(), GameTexts::Format("play_moves", {"0"}), 44,
                                  engine::TextAnchor::MiddleCenter, kDimText);
    // The coin and its digits keep a clear gap; the digits grow to the right.
    RectTransform* coinIcon = UiRect("CoinIcon", topBar->transform(), {1, 0.5f}, {-385, 0}, {76, 76});
    AddImage(coinIcon->gameObject(), "Coin");
    RectTransform* coins = UiRect("Coins", topBar->transform(), {1, 0.5f}, {-250, 0}, {170, 100});
    coins->gameObject()->tag = "Coins";
    AddText(coins->gameObject(), "0", 58, engine::TextAnchor::MiddleLeft, kGold, true);

    const Color navTint{0.55f, 0.9f, 1.f, 0.9f};
    AddButton(navLeft->transform(), "LevelsButton", {-70, 0}, 120, "IconBack", navTint,
              UnlessPullingIn(NavCall(nav, &SceneSwitch::OpenLevel)));
    AddButton(navLeft->transform(), "HudReplayButton", {70, 0}, 120, "IconReplay", navTint,
              UnlessPullingIn(NavCall(nav, &SceneSwitch::ReplayLevel)));
    AddButton(navRight->transform(), "HomeButton", {0, 0}, 120, "IconHome", navTint,
              UnlessPullingIn(NavCall(nav, &SceneSwitch::OpenHome)));
    return topBar;
}

// Power meter: seven segments from green to red over dim slots, lit while aiming.
// It stays in the bottom tenth of the screen, which the boards leave free.
RectTransform* BuildPowerMeter(engine::Transform* overlayRoot, DragFromAnywhere* drag) {
    RectTransform* meter = UiRect("PowerMeter", overlayRoot, {0.5f, 0}, {0, 95}, {700, 150});
    RectTransform* meterLabel = UiRect("PowerLabel", meter->transform(), {0.5f, 1}, {0, -22}, {400, 44});
    AddText(meterLabel->gameObject(), "POWER", 32, engine::TextAnchor::MiddleCenter, kDimText, true);
    const int segments = static_cast<int>(DragFromAnywhere::kPowerThresholds.size());
    for (int k = 0; k < segments; ++k) {
        float t = static_cast<float>(k) / (segments - 1);
        Color tint = t < 0.5f ? Color::Lerp({0.25f, 1.f, 0.4f, 1}, {1.f, 0.92f, 0.25f, 1}, t * 2)
                              : Color::Lerp({1.f, 0.92f, 0.25f, 1}, {1.f, 0.22f, 0.2f, 1}, t * 2 - 1);
        float x = (k - (segments - 1) / 2.f) * 96;
        // The colour-safe palette tells the segments apart by height too: they grow with the power.
        float h = Accessibility::colourSafePalette() ? 14.f + 6.f * static_cast<float>(k) : 40.f;
        RectTransform* slot = UiRect("Slot" + std::to_string(k + 1), meter->transform(), {0.5f, 0.5f},
                                     {x, -42 + h / 2}, {84, h});
        auto* slotImage = AddImage(slot->gameObject(), "PowerSegment", {tint.r, tint.g, tint.b, 0.16f});
        slotImage->preserveAspect = false;
        RectTransform* lit = UiRect("PowerSegment", slot->transform(), {0.5f, 0.5f}, {0, 0}, {84, h});
        AddImage(lit->gameObject(), "PowerSegment", tint)->preserveAspect = false;
        lit->gameObject()->SetActive(false);
        drag->levelInc.push_back(lit->gameObject());
    }
    return meter;
}

// Skip the level for a rewarded ad, in the free bottom-right corner beside the meter.
RectTransform* BuildSkipButton(engine::Transform* overlayRoot) {
    RectTransform* skipCorner = UiRect("SkipCorner", overlayRoot, {1, 0}, {-100, 110}, {150, 150});
    engine::Button* skip =
        AddButton(skipCorner->transform(), "SkipButton", {0, 0}, 130, "IconSkip", kGold, UnlessPullingIn([] {
                      if (CheckCollision* goal = CheckCollision::Instance.Get()) goal->SkipLevel();
                  }));
    RectTransform* skipBadge = UiRect("AdBadge", skip->transform(), {1, 1}, {-14, -14}, {56, 56});
    AddImage(skipBadge->gameObject(), "IconAd", kTextColor);
    return skip->GetComponent<RectTransform>();
}

// In-play overlay: nothing on it takes the pointer but its buttons.
OverlayParts BuildOverlay(DragFromAnywhere* drag, const engine::WeakRef<SceneSwitch>& nav) {
    engine::Canvas* overlay = MakeCanvas("Overlay", "Default", 1);
    engine::Transform* overlayRoot = overlay->transform();
    OverlayParts parts{};
    parts.overlay = overlay->gameObject();
    parts.topBar = BuildTopBar(overlayRoot, drag, nav);
    parts.meter = BuildPowerMeter(overlayRoot, drag);
    parts.skip = BuildSkipButton(overlayRoot);
    return parts;
}

// Level-complete panel, above everything; its dim backdrop also blocks the input area.
void BuildVictoryScreen(CheckCollision* goal, GameObject* overlay, const engine::WeakRef<SceneSwitch>& nav) {
    engine::Canvas* victory = MakeCanvas("VictoryScreen", "PopUp", 0);
    GameObject* victoryScreen = victory->gameObject();
    AddImage(victoryScreen, "", {0.01f, 0.01f, 0.05f, 0.78f}, true);
    RectTransform* panel = UiRect("Panel", victory->transform(), {0.5f, 0.5f}, {0, 30}, {920, 1240});
    auto* panelImage = AddImage(panel->gameObject(), "Panel", kPanelTint);
    panelImage->type = engine::Image::Type::Sliced;
    panelImage->preserveAspect = false;
    panelImage->pixelsPerUnitMultiplier = kUiSpriteBorderScale;
    engine::Transform* panelRoot = panel->transform();
    RectTransform* title = UiRect("Title", panelRoot, {0.5f, 1}, {0, -120}, {800, 110});
    AddText(title->gameObject(), LevelTitle(), 60, engine::TextAnchor::MiddleCenter, kDimText, true);
    RectTransform* subtitle = UiRect("Subtitle", panelRoot, {0.5f, 1}, {0, -215}, {800, 110});
    AddText(subtitle->gameObject(), "COMPLETE!", 92, engine::TextAnchor::MiddleCenter, kTextColor, true);
    RectTransform* stars = UiRect("Stars", panelRoot, {0.5f, 1}, {0, -450}, {800, 300});
    const Vec2 starPlaces[3] = {{-250, -25}, {0, 20}, {250, -25}};
    const float starSizes[3] = {210, 260, 210};
    for (int i = 0; i < 3; ++i) {
        RectTransform* star = UiRect("Star" + std::to_string(i + 1), stars->transform(), {0.5f, 0.5f},
                                     starPlaces[i], {starSizes[i], starSizes[i]});
        AddImage(star->gameObject(), "StarEmpty");
    }
    RectTransform* score = UiRect("Score", panelRoot, {0.5f, 0.5f}, {0, -60}, {600, 130});
    RectTransform* scoreCoin = UiRect("Coin", score->transform(), {0.5f, 0.5f}, {-150, 0}, {100, 100});
    AddImage(scoreCoin->gameObject(), "Coin");
    RectTransform* scoreText = UiRect("ScoreText", score->transform(), {0.5f, 0.5f}, {90, 0}, {360, 130});
    auto* scoreLabel =
        AddText(scoreText->gameObject(), "+0", 100, engine::TextAnchor::MiddleLeft, kGold, true);

    // The balance stays in sight while the panel covers the top bar: the same counter in the
    // same corner, above the dim backdrop.
    RectTransform* balance = UiRect("Balance", victory->transform(), {1, 1}, {-180, -95}, {360, 120});
    RectTransform* balanceIcon = UiRect("CoinIcon", balance->transform(), {0.5f, 0.5f}, {-70, 0}, {80, 80});
    AddImage(balanceIcon->gameObject(), "Coin");
    RectTransform* balanceText = UiRect("Coins", balance->transform(), {0.5f, 0.5f}, {70, 0}, {180, 100});
    balanceText->gameObject()->tag = "Coins";
    AddText(balanceText->gameObject(), "0", 60, engine::TextAnchor::MiddleLeft, kGold, true);

    // Coin doubling for a rewarded ad: the offer is shown, the ads arrive later.
    RectTransform* reward = UiRect("RewardAdPanel", panelRoot, {0.5f, 0.5f}, {0, -250}, {760, 170});
    auto* rewardImage = AddImage(reward->gameObject(), "Panel", {0.35f, 0.3f, 0.75f, 1.f});
    rewardImage->type = engine::Image::Type::Sliced;
    rewardImage->preserveAspect = false;
    rewardImage->pixelsPerUnitMultiplier = kUiSpriteBorderScale * 2;
    RectTransform* rewardText = UiRect("Text", reward->transform(), {0, 0.5f}, {290, 0}, {460, 120});
    AddText(rewardText->gameObject(), "Double your coins", 46, engine::TextAnchor::MiddleCenter, kTextColor,
            true);
    AddButton(reward->transform(), "WatchAdButton", {250, 0}, 130, "IconAd", kGold, UnlessPullingIn([] {
                  if (CheckCollision* goal = CheckCollision::Instance.Get()) goal->ShowRewardAd();
              }));

    const Color buttonTint{0.55f, 0.9f, 1.f, 1.f};
    AddButton(panelRoot, "BackButton", {-260, -460}, 170, "IconLevels", buttonTint,
              NavCall(nav, &SceneSwitch::OpenLevel));
    AddButton(panelRoot, "ReplayButton", {0, -460}, 170, "IconReplay", buttonTint,
              NavCall(nav, &SceneSwitch::ReplayLevel));
    AddButton(panelRoot, "NextButton", {260, -460}, 200, "IconNext", {0.45f, 1.f, 0.55f, 1.f},
              NavCall(nav, &SceneSwitch::NextLevel));
    victoryScreen->SetActive(false);

    goal->VictoryScreen = victoryScreen;
    goal->OverlayScreen = overlay;
    goal->FilledStar = engine::SpriteLibrary::Get("StarFilled");
    goal->ScoreText = scoreLabel;
    goal->RewardAdPanel = reward->gameObject();
}

// GameHandler dresses the striker with the stored look; it gets every look the store sells.
void BuildGameHandler(engine::Scene& scene, GameObject* striker) {
    auto* handler = scene.CreateGameObject("GameHandler")->AddComponent<GameHandler>();
    handler->striker = striker;
    for (const auto& name : Catalogue::StrikerNames())
        if (auto sprite = engine::SpriteLibrary::Get(name)) handler->strikers.push_back(sprite);
    for (const auto& name : Catalogue::TrailNames())
        if (auto material = engine::SpriteLibrary::GetMaterial(name)) handler->trails.push_back(material);
}

// The board is framed in what the top bar, the power meter and the skip button leave free.
void FitBoard(GameObject* cameraMount, GameObject* grid, std::vector<engine::WeakRef<GameObject>> pieces,
              const OverlayParts& overlay) {
    auto* fit = cameraMount->AddComponent<PlayAreaFit>();
    fit->camera = cameraMount->GetComponentInChildren<engine::Camera>(true);
    fit->board = grid;
    fit->pieces = std::move(pieces);
    fit->topEdges = {overlay.topBar};
    fit->bottomEdges = {overlay.meter, overlay.skip};
}

}  // namespace

void PlayScene::Build(engine::Scene& scene) {
    Prefabs::Register();
    GameObject* cameraMount = BuildCamera(scene);
    scene.CreateGameObject("BannerPolicy")->AddComponent<HideBannerDuringPlay>();
    GameObject* grid = BuildBoard(scene);
    // The store's free items are the look a player has before choosing anything.
    StrikerParts striker = BuildStriker(scene);
    CheckCollision* goal = BuildTarget(scene);
    engine::WeakRef<SceneSwitch> nav = BuildNavigation(scene);
    DragFromAnywhere* drag = BuildInputArea(striker);
    OverlayParts overlay = BuildOverlay(drag, nav);
    BuildVictoryScreen(goal, overlay.overlay, nav);
    BuildGameHandler(scene, striker.striker);
    FitBoard(cameraMount, grid, {striker.striker, goal->gameObject()}, overlay);
}

}  // namespace game

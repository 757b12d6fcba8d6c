/*
 * Assembles the level-selection screen in code: a template for one level icon, and a build step
 * that lays out the camera, backdrop, canvas, top row, an empty page strip and an empty row of
 * dots. No level icons are made here. The build step hands the template, the empty containers and
 * the star, lock and dot sprites to a LevelSelector, so those containers must exist before its
 * fields are filled. Leaving for home goes through one SceneSwitch, shared by the back button and
 * the Escape action.
 */
#include "game/scenes/LevelScene.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/LevelSelector.h"
#include "game/SceneSwitch.h"
#include "game/scenes/ShellWidgets.h"

namespace game {

using engine::GameObject;
using engine::RectTransform;
using W = ShellWidgets;

namespace {
constexpr float kIcon = 216;
// Three stars with gaps of 8 take 3 * 46 + 2 * 8 = 154 units of the 216-unit frame; above about 66
// units per star the row would be wider than the icon.
constexpr float kStar = 46;
}  // namespace

engine::Prefab LevelScene::IconTemplate() {
    // The function captures nothing, so the template stays usable after Build has returned. Each
    // run makes a new icon without a parent, showing placeholder values: number 0, empty stars and
    // the lock.
    return {"LevelIcon", [] {
                RectTransform* root = RectTransform::Create("LevelIcon");
                root->SetSizeDelta({kIcon, kIcon});
                auto* frame = root->gameObject()->AddComponent<engine::Image>();
                frame->sprite = engine::SpriteLibrary::Get("LevelIcon");
                auto* button = root->gameObject()->AddComponent<engine::Button>();
                button->colors.pressedColor = {0.75f, 0.75f, 0.8f, 1};
                button->colors.disabledColor = {1, 1, 1, 1};  // the locked frame has its own look
                engine::Text* number =
                    W::Label("Number", root->transform(), "0", 84, {0.5f, 0.5f}, {0, 22}, {kIcon, 110},
                             W::kText, engine::TextAnchor::MiddleCenter, true);
                number->outlineWidth = 3;
                number->outlineColor = {0.1f, 0.6f, 0.9f, 0.8f};
                RectTransform* stars =
                    W::Rect("Stars", root->transform(), {0.5f, 0.5f}, {0, -58}, {kIcon, kStar});
                for (int j = 1; j <= 3; ++j) {
                    // Centres the row on star 2: with a step of 46 + 8 = 54, the stars sit at x =
                    // -54, 0 and 54.
                    float x = (j - 2) * (kStar + 8);
                    float y = j == 2 ? 6.f : 0.f;  // the middle star sits a little higher
                    W::Picture("Star" + std::to_string(j), stars->transform(), "StarEmpty", {0.5f, 0.5f},
                               {x, y}, {kStar, kStar})
                        ->raycastTarget = false;
                }
                // The lock has the same centre as the star row, (0, -58), and a fresh icon has
                // both active, so one must be hidden for the other to read clearly. Like the stars
                // it ignores the pointer, leaving presses to the frame that carries the button.
                W::Picture("StatusImage", root->transform(), "Lock", {0.5f, 0.5f}, {0, -58}, {62, 62})
                    ->raycastTarget = false;
                return root->gameObject();
            }};
}

void LevelScene::Build(engine::Scene& scene) {
    W::MainCamera(scene);
    W::Backdrop(scene);

    GameObject* canvas = W::RootCanvas(scene, "Level Canvas");
    engine::Transform* root = canvas->transform();

    auto* nav = scene.CreateGameObject("SceneSwitch")->AddComponent<SceneSwitch>();
    nav->onEscape = SceneSwitch::EscapeAction::OpenHome;
    // The click handler holds a weak reference, so a click that comes after the SceneSwitch is
    // gone does nothing instead of using a dead pointer.
    engine::WeakRef<SceneSwitch> sw(nav);

    W::RoundButton("BackButton", root, "IconBack", {0, 1}, {115, -120}, 140, W::kCyan, [sw] {
        if (auto* s = sw.Get()) s->OpenHome();
    });
    W::GlowTitle("Title", root, "LEVELS", 84, {0.5f, 1}, {0, -125}, {400, 130}, W::kCyan);
    W::CoinCounter(root, {1, 1}, {-185, -120});

    // The strip spans the canvas width (one page is one screen) and the height between the top
    // row (back, title, coins) and the swipe hint, which stays clear of a bottom banner.
    RectTransform* holder = RectTransform::Create("LevelHolder", root);
    // With the anchors on the canvas corners, the offsets act as margins: 380 units at the bottom
    // and 250 at the top. A canvas 1920 units high would leave a strip of 1290.
    holder->SetAnchors({0, 0}, {1, 1});
    holder->SetOffsetMin({0, 380});
    holder->SetOffsetMax({0, -250});

    engine::Text* swipeHint =
        W::Label("SwipeHint", root, "swipe for more levels", 36, {0.5f, 0}, {0, 330}, {700, 60}, W::kMuted);
    RectTransform* dots = W::Rect("PageDots", root, {0.5f, 0}, {0, 260}, {500, 60});
    auto* row = dots->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 26;
    row->childAlignment = engine::TextAnchor::MiddleCenter;

    auto* selector = scene.CreateGameObject("LevelSelector")->AddComponent<LevelSelector>();
    selector->levelHolder = holder->gameObject();
    selector->levelIcon = IconTemplate();
    selector->thisCanvas = canvas;
    selector->iconSpacing = {40, 60};
    // EmptyStar is the sprite the template's stars already start with, so the two names have to
    // change together.
    selector->ScoredStar = engine::SpriteLibrary::Get("StarFilled");
    selector->EmptyStar = engine::SpriteLibrary::Get("StarEmpty");
    selector->lockedIconSprite = engine::SpriteLibrary::Get("LevelIconLocked");
    selector->pageDots = dots->gameObject();
    selector->pageDotSprite = engine::SpriteLibrary::Get("ButtonRound");
    selector->swipeHint = swipeHint->gameObject();
}

}  // namespace game

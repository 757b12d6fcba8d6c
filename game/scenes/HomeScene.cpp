/*
 * Builds the home screen in code: a canvas with title, buttons and pop-ups, plus a cluster of
 * world sprites for the settings. Build first makes the objects that outlive the scene, then the
 * three controllers, and then runs one builder per part. The builders wire both ways: a control's
 * callback holds a weak reference to its controller, and the controller's public fields receive
 * the objects it works on. The controllers must therefore exist before the builders run, and the
 * settings cluster must come before the accessibility pop-up, which fills in the panel object the
 * cluster created. Looks that change are animator states entered by named triggers, and two small
 * behaviours adjust positions every frame to fit the window.
 */
#include "game/AccessibilityPanel.h"
#include "game/scenes/HomeScene.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/input/Screen.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/AudioHandler.h"
#include "game/GameManager.h"
#include "game/HomeScreenHandler.h"
#include "game/SaveNotice.h"
#include "game/SettingsBgController.h"
#include "game/SettingsController.h"
#include "game/scenes/DialogTemplates.h"
#include "game/scenes/PromoVideoPanel.h"
#include "game/scenes/ShellWidgets.h"
#include "plugin/PluginManager.h"
#include "plugin/moreapps/MoreApps.h"

namespace game {

using engine::AnimationClip;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using W = ShellWidgets;

namespace {

// Design pixels (1080 x 1920, bottom-left origin) to world units of the shell camera.
Vec2 World(float x, float y) {
    // The design's centre (540, 960) maps to the world origin, so World(760, 960) lies 220 design
    // pixels right of the centre at height 0.
    return {(x - 540) * W::kWorldPerPixel, (y - 960) * W::kWorldPerPixel};
}

constexpr float kClusterButton = 130;  // design pixels
// Used both when the link is built and as the position AdsLinkPlacement falls back to each frame,
// so a change here moves both together.
constexpr Vec2 kAdsLinkAt{0, 110};     // above the bottom edge, design pixels
constexpr Vec2 kAdsLinkSize{460, 90};
// Dividing a wanted world size by this gives the sprite's scale: 2.6 units wide needs 2.6 / 64,
// about 0.041.
constexpr float kGlowPixels = 64;  // the "Glow" sprite's size in world units (one per pixel)

// Gives the renderer on the button object itself, not the one on its "Icon" child, so colour keys
// bound to it tint the disc and leave the icon alone.
engine::SpriteRenderer* Disc(GameObject* go) {
    return go->GetComponent<engine::SpriteRenderer>();
}

// The settings button: idle, a pulse into the open look, a pulse back. Closing also puts the
// panel's background back to its closed look (the close press fires nothing on it).
void AnimateSettingsButton(GameObject* button, SettingsBgController* bg) {
    auto* animator = button->AddComponent<engine::Animator>();
    // The keys below hold absolute scales, so the button's own scale is read once here and
    // multiplied into each. The button must have its final scale before this runs; a later change
    // would be overwritten by the clips.
    Vec3 s = button->transform()->localScale();
    auto color = AnimationClip::ColorOf(Disc(button));
    animator->AddState(
        AnimationClip("Idle").Looping().ScaleKeys({{0, s}}).ColorKeys({{0, W::kViolet}}, color));
    // The pulse swells to 115% at 0.12 s and is back at the normal size at 0.3 s, while the colour
    // runs evenly from violet to magenta over the whole clip.
    animator->AddState(AnimationClip("Open", 0.3f)
                           .ScaleKeys({{0, s}, {0.12f, s * 1.15f}, {0.3f, s}})
                           .ColorKeys({{0, W::kViolet}, {0.3f, W::kMagenta}}, color));
    // The clip event holds the background weakly because the two objects are separate and the
    // background may be gone when the event fires.
    engine::WeakRef<SettingsBgController> bgRef(bg);
    // The mirror of "Open": it shrinks to 88% instead of swelling, and its first colour key equals
    // the last one of "Open", so the colour carries on without a jump once "Open" has finished.
    animator->AddState(AnimationClip("Close", 0.3f)
                           .ScaleKeys({{0, s}, {0.12f, s * 0.88f}, {0.3f, s}})
                           .ColorKeys({{0, W::kMagenta}, {0.3f, W::kViolet}}, color)
                           .AddEvent(0, [bgRef] {
                               if (auto* b = bgRef.Get()) b->SetInitialBg();
                           }));
    // State and trigger share one name here, so renaming a state also changes the trigger that
    // callers must fire.
    for (const char* trigger : {"Idle", "Open", "Close"}) animator->AddTransition("", trigger, trigger);
}

// The glow behind the open cluster: it grows from the settings button downwards.
void AnimateSettingsBg(GameObject* bg, Vec3 openScale, Vec3 openPos, Vec3 closedPos) {
    auto* animator = bg->AddComponent<engine::Animator>();
    auto color = AnimationClip::ColorOf(bg->GetComponent<engine::SpriteRenderer>());
    // Only the height collapses to zero; the full width is kept, so the glow unrolls downwards
    // instead of growing from a point.
    Vec3 closedScale{openScale.x, 0, 1};
    // Both colours have the same red, green and blue and differ only in alpha, so the glow fades
    // without shifting its hue.
    Color lit{0.55f, 0.3f, 1.f, 0.8f}, off{0.55f, 0.3f, 1.f, 0};
    animator->AddState(AnimationClip("Closed")
                           .Looping()
                           .ScaleKeys({{0, closedScale}})
                           .PositionKeys({{0, closedPos}})
                           .ColorKeys({{0, off}}, color));
    // Scale and position must run over the same 0.6 s: the sprite is scaled about its centre, and
    // moving the centre down while the height grows keeps the glow hanging from the button. When
    // the clip ends, "Final" takes over and holds the open look.
    animator->AddState(AnimationClip("Open", 0.6f)
                           .PlayOnce("Final")
                           .ScaleKeys({{0, closedScale}, {0.6f, openScale}})
                           .PositionKeys({{0, closedPos}, {0.6f, openPos}})
                           .ColorKeys({{0, off}, {0.6f, lit}}, color));
    animator->AddState(AnimationClip("Final")
                           .Looping()
                           .ScaleKeys({{0, openScale}})
                           .PositionKeys({{0, openPos}})
                           .ColorKeys({{0, lit}}, color));
    // The way back, a little quicker at 0.45 s. Its start keys are the values "Final" holds, and
    // it ends in "Closed".
    animator->AddState(AnimationClip("Initial", 0.45f)
                           .PlayOnce("Closed")
                           .ScaleKeys({{0, openScale}, {0.45f, closedScale}})
                           .PositionKeys({{0, openPos}, {0.45f, closedPos}})
                           .ColorKeys({{0, lit}, {0.45f, off}}, color));
    // "Closed" has no trigger of its own: it is reached by letting "Initial" play out. The "Final"
    // trigger gives the open look at once, without the growing.
    animator->AddTransition("", "Open", "Open");
    animator->AddTransition("", "Final", "Final");
    animator->AddTransition("", "Initial", "Initial");
}

// A switch button shows the "On" or "Off" look: its icon, its struck-through icon, its colour.
void AnimateSwitch(GameObject* button, const std::string& offIcon, Color onColor) {
    // The button must already have a child named "Icon" with a sprite renderer; its scale and
    // sorting order are copied below so that the struck-through icon appears at the same size and
    // depth.
    GameObject* on = button->transform()->Find("Icon")->gameObject();
    GameObject* off = button->scene()->CreateGameObject("IconOff", button->transform());
    off->transform()->SetLocalScale(on->transform()->localScale());
    auto* offRenderer = off->AddComponent<engine::SpriteRenderer>();
    offRenderer->sprite = engine::SpriteLibrary::Get(offIcon);
    offRenderer->color = W::kInk;
    offRenderer->sortingOrder = on->GetComponent<engine::SpriteRenderer>()->sortingOrder;
    // Hidden from the start so that the two icons don't show on top of each other before the
    // animator has applied a state.
    off->SetActive(false);

    auto* animator = button->AddComponent<engine::Animator>();
    auto color = AnimationClip::ColorOf(Disc(button));
    // Each state sets both icons, one active and one not, so the result doesn't depend on the
    // state before it. The clip is very short because it switches a look and has nothing to
    // animate.
    animator->AddState(AnimationClip("On", 0.01f)
                           .ActiveKeys({{0, true}}, AnimationClip::ActiveOf(on))
                           .ActiveKeys({{0, false}}, AnimationClip::ActiveOf(off))
                           .ColorKeys({{0, onColor}}, color));
    animator->AddState(AnimationClip("Off", 0.01f)
                           .ActiveKeys({{0, false}}, AnimationClip::ActiveOf(on))
                           .ActiveKeys({{0, true}}, AnimationClip::ActiveOf(off))
                           .ColorKeys({{0, Color{0.45f, 0.47f, 0.58f, 1}}}, color));
    animator->AddTransition("", "On", "On");
    animator->AddTransition("", "Off", "Off");
}

// The more-apps strip, on a run that shows it, sits at the bottom centre where the "Privacy &
// ads" link is. The link then moves above the strip when there is room below the store button,
// else beside the strip (landscape, where the strip is tall), so it stays readable and tappable.
class AdsLinkPlacement : public engine::Behaviour {
  public:
    // Works out the place anew each frame, starting from the default, so the link drops back by
    // itself when the strip is hidden and follows a resize. The strip and the store button are
    // found by name among the canvas's children, so the link must be a direct child of that
    // canvas.
    void LateUpdate() override {
        auto* link = GetComponent<engine::RectTransform>();
        engine::Transform* canvas = transform()->parent();
        if (!link || !canvas) return;
        Vec2 place = kAdsLinkAt;
        engine::Transform* stripObject = canvas->Find("Background");
        auto* strip = stripObject && stripObject->gameObject()->activeInHierarchy()
                          ? stripObject->GetComponent<engine::RectTransform>()
                          : nullptr;
        // Screen rectangles are in window pixels while the anchored position is in canvas units;
        // dividing by this scale converts them. The check for a positive value below guards those
        // divisions.
        const float perUnit = link->canvasScale();
        if (strip && perUnit > 0) {
            constexpr float kGap = 20;
            const engine::Rect r = strip->screenRect();
            const float halfWidth = static_cast<float>(engine::Screen::width()) / 2;
            // The link's centre when it sits above the strip: the strip's top edge, a gap and half
            // the link's height. With the strip's top at 150 units that is 150 + 20 + 45 = 215.
            const float above = (r.y + r.height) / perUnit + kGap + kAdsLinkSize.y / 2;
            // Without a store button nothing limits the height, so this huge value makes the place
            // above the strip fit.
            float storeBottom = 1e9f;
            if (engine::Transform* store = canvas->Find("StoreButton"))
                if (auto* storeRect = store->GetComponent<engine::RectTransform>())
                    storeBottom = storeRect->screenRect().y / perUnit;
            // The link's centre to the right of the strip, measured from the middle of the screen
            // since the link is anchored there. A strip ending 300 units right of the middle gives
            // 300 + 20 + 230 = 550.
            const float beside = (r.x + r.width - halfWidth) / perUnit + kGap + kAdsLinkSize.x / 2;
            // Above wins if the link's top edge plus a gap stays under the store button: a centre
            // of 215 needs 215 + 45 + 20 = 280 units, which fits below a button starting at 325.
            // Beside is taken only if the link's right edge stays on screen, at the strip's
            // mid-height but never lower than the default. If neither fits, the default place
            // stays.
            if (above + kAdsLinkSize.y / 2 + kGap <= storeBottom)
                place = {0, above};
            else if (beside + kAdsLinkSize.x / 2 <= halfWidth / perUnit)
                place = {beside, std::max(kAdsLinkAt.y, (r.y + r.height / 2) / perUnit)};
        }
        link->SetAnchoredPosition(place);
    }
};

// The settings cluster sits in the top-left corner: on a window taller than the design the
// camera shows more world above it, so its root rises by that much to keep the cluster's
// distance from the top edge (the top row beside it is anchored to the top). It follows a resize.
class SettingsClusterPlacement : public engine::Behaviour {
  public:
    void LateUpdate() override {
        // At the design's height the scale is 1 and the rise is 0; a view 1.2 times as high lifts
        // the root by 0.2 of the camera size. The position is written only when it differs, so the
        // transform is left untouched in a steady window.
        const float rise = W::kCameraSize * (W::ViewHeightScale() - 1);
        if (transform()->localPosition().y != rise) transform()->SetLocalPosition({0, rise, 0});
    }
};

// Plain sprites without a button or behaviour, all drawn with additive blending. The sorting
// orders put the glow and the dots (1) behind the target (2) and the striker (3).
void Decorations(engine::Scene& scene) {
    // A ball on its way to a target, to say what the game is at a glance.
    auto add = [&](const std::string& name, const std::string& sprite, Vec2 at, float scale, int order,
                   Color c) {
        GameObject* go = scene.CreateGameObject(name);
        go->transform()->SetPosition({at.x, at.y, 0});
        go->transform()->SetLocalScale({scale, scale, 1});
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->sprite = engine::SpriteLibrary::Get(sprite);
        r->blend = engine::BlendMode::Additive;
        r->sortingOrder = order;
        r->color = c;
        return go;
    };
    add("Deco Target", "Target", World(760, 960), 1.6f, 2, Color::white());
    add("Deco Glow", "Glow", World(760, 960), 0.06f, 1, {0.9f, 0.3f, 0.8f, 0.35f});
    Color dot{0.35f, 0.9f, 1.f, 0.55f};
    // Five dots at t = 1/6 to 5/6 along an arc: a straight line from the striker plus a bulge that
    // is zero at both ends and 110 pixels at the middle. The third dot has t = 0.5 and lands at x
    // = 300 + 215 = 515, y = 820 + 70 + 110 = 1000. The dots grow from scale 0.006 to 0.014
    // towards the target.
    for (int i = 0; i < 5; ++i) {
        float t = static_cast<float>(i + 1) / 6.f;
        add("Deco Path " + std::to_string(i), "Glow",
            World(300 + 430 * t, 820 + 140 * t + 110 * t * (1 - t) * 4), 0.006f + 0.002f * i, 1, dot);
    }
    add("Deco Striker", "Striker1_Free", World(300, 820), 1.5f, 3, Color::white());
}

// Title, Play and the store.
void BuildTitleAndButtons(engine::Transform* root, engine::WeakRef<GameManager> gm) {
    W::GlowTitle("Title", root, "KESTRUN", 180, {0.5f, 1}, {0, -610}, {1000, 200}, W::kCyan);
    W::Label("Tagline", root, "neon trick shots", 46, {0.5f, 1}, {0, -755}, {900, 70}, W::kMuted);
    W::PillButton("PlayButton", root, "PLAY", "IconPlay", {0.5f, 0.5f}, {0, -330}, {600, 190}, W::kCyan,
                  [gm] {
                      if (auto* m = gm.Get()) m->PlayPressed();
                  });
    // AdsLinkPlacement looks this button up by the name "StoreButton" to keep the link clear of
    // it; under another name the link could be placed over it.
    W::PillButton("StoreButton", root, "STORE", "IconShop", {0.5f, 0.5f}, {0, -560}, {480, 150}, W::kMagenta,
                  [gm] {
                      if (auto* m = gm.Get()) m->OpenStore();
                  });
}

// The settings cluster: world sprites, tapped through the world picker. The music and
// sound-effect buttons rest behind the settings button and slide down out of it; the third
// opens the accessibility panel, which is returned.
AccessibilityPanel* BuildSettingsCluster(engine::Scene& scene, GameManager* manager,
                                         SettingsController* settings) {
    engine::WeakRef<GameManager> gm(manager);
    engine::WeakRef<SettingsController> sc(settings);
    // Every piece lives under one root at the origin; the root only rises on tall windows.
    GameObject* cluster = scene.CreateGameObject("SettingsCluster");
    // The root is still at the origin while the pieces are made, so the world positions given to
    // them hold as local ones too. The behaviour moves it only later, in LateUpdate.
    cluster->AddComponent<SettingsClusterPlacement>();
    Vec2 gear = World(120, 1800);
    auto* bgObject = scene.CreateGameObject("SettingsBg", cluster->transform());
    bgObject->transform()->SetPosition({gear.x, gear.y, 0});
    auto* bgRenderer = bgObject->AddComponent<engine::SpriteRenderer>();
    bgRenderer->sprite = engine::SpriteLibrary::Get("Glow");
    bgRenderer->blend = engine::BlendMode::Additive;
    bgRenderer->sortingOrder = 10;
    auto* bgController = bgObject->AddComponent<SettingsBgController>();
    // The distance the sound-effect button slides, in world units. It is taken from the
    // controller's own constant, so the glow's length follows if the slide is changed there.
    const float slide = SettingsController::kSfxSlide * kClusterButton * W::kWorldPerPixel;
    // The open glow is the slide plus 2 units high and centred half a slide below the button, so
    // it reaches one unit past both ends. With a slide of 3 it is 5 high, from 1 above the
    // settings button to 4 below it.
    AnimateSettingsBg(bgObject, {2.6f / kGlowPixels, (slide + 2.0f) / kGlowPixels, 1},
                      {gear.x, gear.y - slide / 2, 0}, {gear.x, gear.y, 0});

    // The settings button is made first: where the buttons overlap, the oldest collider takes the tap.
    engine::Button* gearButton = W::WorldRoundButton(scene, "SettingsButton", "IconSettings", gear,
                                                     kClusterButton, W::kViolet, 30, [sc] {
                                                         if (auto* s = sc.Get()) s->SettingsClicked();
                                                     });
    // This button, the sound-effect one and the accessibility one start at the settings button's
    // own position. Their lower sorting orders (20, 22 and 18 against 30) draw them behind it
    // while they rest there.
    engine::Button* music =
        W::WorldRoundButton(scene, "MusicButton", "IconMusic", gear, kClusterButton, W::kLime, 20, [sc] {
            if (auto* s = sc.Get()) s->MusicPressed();
        });
    engine::Button* sfx =
        W::WorldRoundButton(scene, "SfxButton", "IconSfx", gear, kClusterButton, W::kCyan, 22, [sc] {
            if (auto* s = sc.Get()) s->SfxPressed();
        });
    // The panel's logic sits on its own object outside the cluster. It has no pop-up or switches
    // yet; BuildAccessibilityPopUp assigns them from the pointer returned here.
    auto* accessPanel = scene.CreateGameObject("AccessibilityPanel")->AddComponent<AccessibilityPanel>();
    engine::WeakRef<AccessibilityPanel> ap(accessPanel);
    engine::Button* access = W::WorldRoundButton(scene, "AccessibilityButton", "IconAccess", gear,
                                                 kClusterButton, W::kViolet, 18, [ap] {
                                                     if (auto* p = ap.Get()) p->Show();
                                                 });
    engine::Button* rate = W::WorldRoundButton(scene, "RateUsButton", "IconStar", World(290, 1800),
                                               kClusterButton, W::kAmber, 30, [gm] {
                                                   if (auto* m = gm.Get()) m->RateUs();
                                               });
    for (engine::Button* piece : {gearButton, music, sfx, access, rate})
        piece->transform()->SetParent(cluster->transform(), false);
    // Done after the buttons are parented and before the controllers get them. The colours given
    // here repeat the ones the buttons were built with, so the "On" look matches the first one.
    AnimateSwitch(music->gameObject(), "IconMusicOff", W::kLime);
    AnimateSwitch(sfx->gameObject(), "IconSfxOff", W::kCyan);
    AnimateSettingsButton(gearButton->gameObject(), bgController);

    // The settings controller gets every piece of the cluster, and the game manager shares three
    // of the same buttons. Neither creates these objects itself here, so a piece added to the
    // cluster must be handed over in this block.
    settings->settingsButton = gearButton->gameObject();
    settings->musicButton = music->gameObject();
    settings->sfxButton = sfx->gameObject();
    settings->settingsBg = bgObject;
    settings->rate_Us = rate->gameObject();
    settings->accessibilityButton = access->gameObject();
    manager->settingsButton = gearButton->gameObject();
    manager->musicButton = music->gameObject();
    manager->sfxButton = sfx->gameObject();
    return accessPanel;
}

// Privacy pop-up: shown until the player agrees.
void BuildPrivacyPopUp(engine::Scene& scene, HomeScreenHandler* home) {
    engine::WeakRef<HomeScreenHandler> hs(home);
    engine::RectTransform* panel = nullptr;
    // PopUp returns the pop-up's whole object and passes its inner panel back through the pointer.
    // The contents hang on the panel, while the handler keeps the whole object.
    GameObject* privacy = W::PopUp(scene, "PrivacyPopUp", {920, 940}, "PRIVACY", &panel, 10);
    W::Label("Body", panel->transform(),
             "Kestrun is free because it shows ads. We also count anonymous play statistics to make the "
             "game better.\n\nPlease read our privacy policy and agree to play.",
             42, {0.5f, 1}, {0, -400}, {760, 380}, W::kText, engine::TextAnchor::UpperCenter);
    W::TextButton("PrivacyPolicyLink", panel->transform(), "Read the privacy policy", 44, {0.5f, 0}, {0, 300},
                  {700, 90}, W::kCyan, [hs] {
                      if (auto* h = hs.Get()) h->PrivacyPolicyClicked();
                  });
    // An underline for the link above: a 4-unit strip 38 units below the link's position, in the
    // same cyan but fainter.
    W::Rect("LinkLine", panel->transform(), {0.5f, 0}, {0, 262}, {460, 4})
        ->gameObject()
        ->AddComponent<engine::Image>()
        ->color = {W::kCyan.r, W::kCyan.g, W::kCyan.b, 0.6f};
    W::PillButton("AgreeButton", panel->transform(), "I AGREE", "", {0.5f, 0}, {0, 135}, {520, 150}, W::kLime,
                  [hs] {
                      if (auto* h = hs.Get()) h->IAgreeClicked();
                  });
    home->privacyPopUp = privacy;
}

// Personalised-ads pop-up with its switch, and the link at the bottom of the home screen
// that opens it.
void BuildPersonalizedAdsPopUp(engine::Scene& scene, engine::Transform* root, HomeScreenHandler* home) {
    engine::WeakRef<HomeScreenHandler> hs(home);
    engine::RectTransform* panel = nullptr;
    GameObject* ads = W::PopUp(scene, "PersonalizedAdsPopUp", {920, 900}, "ADS", &panel, 11);
    W::Label(
        "Body", panel->transform(),
        "Personalised ads use your device's advertising ID to show ads that suit you. Switch them off to "
        "see general ads instead.",
        40, {0.5f, 0.5f}, {0, 110}, {760, 300}, W::kText, engine::TextAnchor::UpperCenter);
    engine::RectTransform* row =
        W::Rect("ToggleRow", panel->transform(), {0.5f, 0.5f}, {0, -110}, {760, 130});
    auto* toggleBox = W::Picture("PersonalizedAdsToggle", row->transform(), "ButtonRound", {0, 0.5f}, {65, 0},
                                 {110, 110}, {0.16f, 0.14f, 0.3f, 1});
    toggleBox->preserveAspect = false;
    auto* toggle = toggleBox->gameObject()->AddComponent<engine::Toggle>();
    toggle->targetGraphic = toggleBox;
    engine::Image* check =
        W::Picture("Check", toggleBox->transform(), "ButtonRound", {0.5f, 0.5f}, {0, 0}, {66, 66}, W::kLime);
    // The check mark covers the middle of the box. Taking no taps itself, it lets them reach the
    // box, which carries the toggle.
    check->raycastTarget = false;
    toggle->graphic = check;
    toggle->onValueChanged.AddListener([hs](bool on) {
        if (auto* h = hs.Get()) h->TogglePersonalizedAdsSettings(on);
    });
    engine::Text* toggleLabel =
        W::Label("ToggleLabel", row->transform(), "Personalised ads", 46, {0, 0.5f}, {460, 0}, {560, 110},
                 W::kText, engine::TextAnchor::MiddleLeft, true);
    // The label beside the switch flips it too, as a settings row does.
    toggleLabel->raycastTarget = true;
    engine::WeakRef<engine::Toggle> labelToggle(toggle);
    // The label keeps no state of its own: it reads the switch at the moment of the tap and sets
    // the opposite, so the two can't disagree.
    toggleLabel->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([labelToggle] {
        if (auto* t = labelToggle.Get()) t->SetIsOn(!t->isOn());
    });
    W::PillButton("DoneButton", panel->transform(), "DONE", "", {0.5f, 0}, {0, 140}, {420, 140}, W::kCyan,
                  [hs] {
                      if (auto* h = hs.Get()) h->HidePersonalizedAdsPopUp();
                  });
    home->personalizedAdsPopUp = ads;
    // The handler is given only the pop-up as a field, so the link passes the switch along at each
    // opening.
    engine::WeakRef<engine::Toggle> toggleRef(toggle);
    W::TextButton("AdsSettingsLink", root, "Privacy & ads", 38, {0.5f, 0}, kAdsLinkAt, kAdsLinkSize,
                  W::kMuted,
                  [hs, toggleRef] {
                      if (auto* h = hs.Get()) h->ShowPersonalizedAdsPopUp(toggleRef.Get());
                  })
        ->gameObject()
        ->AddComponent<AdsLinkPlacement>();
}

// Accessibility panel (the third button of the settings cluster): three switch rows.
void BuildAccessibilityPopUp(engine::Scene& scene, AccessibilityPanel* accessPanel) {
    // Fills in the panel made by BuildSettingsCluster: its pop-up and its three switches. The
    // panel must be valid, as it is used without a check.
    engine::WeakRef<AccessibilityPanel> ap(accessPanel);
    engine::RectTransform* panel = nullptr;
    GameObject* accessPopUp = W::PopUp(scene, "AccessibilityPopUp", {920, 980}, "ACCESSIBILITY", &panel, 12);
    accessPanel->popUp = accessPopUp;
    // The row index ties everything together: it picks the text and the object name, the slot in
    // the panel's toggles and the number passed to SettingChanged. Reordering the rows means
    // changing the panel's handling of that number too.
    const char* rowTexts[3] = {"Colour-safe colours", "Reduced motion", "Larger text"};
    const char* rowNames[3] = {"PaletteRow", "MotionRow", "TextRow"};
    for (int i = 0; i < 3; ++i) {
        // The rows sit at heights 190, 20 and -150 from the panel's middle; with a step of 170 and
        // a row height of 130, 40 units stay free between them.
        engine::RectTransform* line = W::Rect(rowNames[i], panel->transform(), {0.5f, 0.5f},
                                              {0, 190 - 170 * static_cast<float>(i)}, {760, 130});
        auto* box = W::Picture("Toggle", line->transform(), "ButtonRound", {0, 0.5f}, {65, 0}, {110, 110},
                               {0.16f, 0.14f, 0.3f, 1});
        box->preserveAspect = false;
        auto* sw = box->gameObject()->AddComponent<engine::Toggle>();
        sw->targetGraphic = box;
        engine::Image* mark =
            W::Picture("Check", box->transform(), "ButtonRound", {0.5f, 0.5f}, {0, 0}, {66, 66}, W::kLime);
        mark->raycastTarget = false;
        sw->graphic = mark;
        // The index is captured by value, so each switch keeps reporting its own row after the
        // loop has moved on.
        sw->onValueChanged.AddListener([ap, i](bool on) {
            if (auto* p = ap.Get()) p->SettingChanged(i, on);
        });
        accessPanel->toggles[static_cast<size_t>(i)] = sw;
        engine::Text* label = W::Label("Label", line->transform(), rowTexts[i], 46, {0, 0.5f}, {460, 0},
                                       {560, 110}, W::kText, engine::TextAnchor::MiddleLeft, true);
        label->raycastTarget = true;
        engine::WeakRef<engine::Toggle> rowToggle(sw);
        label->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([rowToggle] {
            if (auto* t = rowToggle.Get()) t->SetIsOn(!t->isOn());
        });
    }
    W::PillButton("DoneButton", panel->transform(), "DONE", "", {0.5f, 0}, {0, 140}, {420, 140}, W::kCyan,
                  [ap] {
                      if (auto* p = ap.Get()) p->Hide();
                  });
}

// Quit confirmation (Esc on the home screen).
void BuildQuitPopUp(engine::Scene& scene, GameManager* manager) {
    engine::WeakRef<GameManager> gm(manager);
    engine::RectTransform* panel = nullptr;
    GameObject* quit = W::PopUp(scene, "QuitPopUp", {860, 640}, "LEAVE?", &panel, 20);
    W::Label("Body", panel->transform(), "Quit Kestrun for now?", 48, {0.5f, 0.5f}, {0, 40}, {760, 120},
             W::kText);
    // The two buttons mirror each other around the panel's middle: 380 units between their
    // positions, less the width of 330, leaves a gap of 50.
    W::PillButton("StayButton", panel->transform(), "STAY", "", {0.5f, 0}, {-190, 140}, {330, 140}, W::kCyan,
                  [gm] {
                      if (auto* m = gm.Get()) m->HideQuitPopUp();
                  });
    W::PillButton("QuitButton", panel->transform(), "QUIT", "", {0.5f, 0}, {190, 140}, {330, 140},
                  W::kMagenta, [gm] {
                      if (auto* m = gm.Get()) m->QuitConfirmed();
                  });
    manager->quitPopUp = quit;
}

}  // namespace

// Runs on every visit to the home screen, so everything except the surviving objects is made
// afresh, including the controllers and their wiring.
void HomeScene::Build(engine::Scene& scene) {
    // The plug-in's service hub and the sound live in the first scene and survive every later
    // load; copies built by a second visit remove themselves.
    DialogTemplates::Install(OrvoPlugin::PluginManager::CreateHubObject(scene));
    AudioHandler::CreateObject(scene);
    SaveNotice::CreateObject(scene);

    W::MainCamera(scene);
    W::Backdrop(scene);
    Decorations(scene);

    // The controllers come before any widget because the builders below store weak references to
    // them in callbacks and write into their fields.
    auto* manager = scene.CreateGameObject("GameManager")->AddComponent<GameManager>();
    auto* home = scene.CreateGameObject("HomeScreenHandler")->AddComponent<HomeScreenHandler>();
    auto* settings = scene.CreateGameObject("SettingsController")->AddComponent<SettingsController>();

    GameObject* canvas = W::RootCanvas(scene, "Home Canvas");
    // The more-apps thumbnail of the publisher's feed, in the top-right corner left free for it.
    canvas->AddComponent<OrvoPlugin::MoreApps::MoreApps>();
    // The title builder and the ads link both get the canvas itself as parent, which makes the
    // store button and the link siblings, as AdsLinkPlacement needs.
    BuildTitleAndButtons(canvas->transform(), engine::WeakRef<GameManager>(manager));
    // The returned panel is still without its pop-up; BuildAccessibilityPopUp below has to run in
    // the same build, before the player can press the button that shows it.
    AccessibilityPanel* accessPanel = BuildSettingsCluster(scene, manager, settings);
    BuildPrivacyPopUp(scene, home);
    BuildPersonalizedAdsPopUp(scene, canvas->transform(), home);
    BuildAccessibilityPopUp(scene, accessPanel);
    BuildQuitPopUp(scene, manager);
    PromoVideoPanel::Build(canvas->transform());
}

}  // namespace game

/*
 * Builds the shared pieces of the shell screens in code: the camera and backdrop, canvases, texts,
 * panels, buttons and pop-ups. Most canvas widgets start from Rect, which makes a centred box at
 * one anchor point; the builders then add graphics and child widgets to it. Text goes through
 * Label, which is where it gets localised. Interface widgets live in canvas units, while
 * WorldRoundButton and Backdrop live in world units, and the two stay aligned because the camera
 * follows the same fit rule as the canvases. The functions keep no state between calls; each
 * result belongs to the scene or parent passed in.
 */
#include "game/scenes/ShellWidgets.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/BgHandler.h"
#include "game/GameTexts.h"

namespace game {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;

namespace {
// The art's own sizes in pixels.
constexpr float kRoundButtonPixels = 160;
// Backdrop divides by this width to make the picture one world unit wide, so it has to match the
// art's real width. The height ratio is read from the sprite itself.
constexpr float kBackdropWidthPixels = 270;

// Characters of a UTF-8 text.
size_t CodePoints(const std::string& text) {
    size_t n = 0;
    // In UTF-8 each byte after a character's first has the form 10xxxxxx, so counting the other
    // bytes counts characters. "é" is the bytes C3 A9: C3 counts and A9 does not, giving 1.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The screens' canvases keep the whole design on screen (the Expand match): on a window taller
// than the design they gain height. The shell camera gains the same, so that one world unit
// stays 100 canvas units and the world pieces keep their places beside the interface.
class ShellCameraFit : public engine::Behaviour {
  public:
    // Runs each frame so that a resized window is picked up. The size is computed from the
    // constant, not from the current value, so repeated calls do not drift, and a value set on
    // this camera elsewhere lasts only until the next call. Without a usable window size the last
    // value stays.
    void LateUpdate() override {
        auto* camera = GetComponent<engine::Camera>();
        if (!camera || engine::Screen::width() <= 0 || engine::Screen::height() <= 0) return;
        camera->orthographicSize = ShellWidgets::kCameraSize * ShellWidgets::ViewHeightScale();
    }
};

// Serves the buttons that show their state by tint. TextButton and WorldRoundButton turn the
// transition off instead and do not come through here.
void TintStates(engine::Button* button) {
    button->colors.highlightedColor = {1.08f, 1.08f, 1.08f, 1};
    button->colors.pressedColor = {0.72f, 0.72f, 0.78f, 1};
    button->colors.disabledColor = {0.5f, 0.5f, 0.55f, 0.6f};
}
}  // namespace

// How much taller than the 1080 x 1920 design the window is, never below 1. A 1080 x 2400 window
// gives 2.222 / 1.778 = 1.25; a wider window such as 1920 x 1080 gives 1, because there the height
// already limits the scale. This mirrors the canvases' Expand match, so changing one without the
// other makes world buttons drift away from the interface. A window without a size also gives 1,
// which avoids a division by zero.
float ShellWidgets::ViewHeightScale() {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (w <= 0 || h <= 0) return 1;
    return std::max(1.f, (h / w) / (1920.f / 1080.f));
}

engine::Camera* ShellWidgets::MainCamera(engine::Scene& scene) {
    auto* go = scene.CreateGameObject("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // Only the starting value: ShellCameraFit replaces it once the window size is known.
    camera->orthographicSize = kCameraSize;
    camera->backgroundColor = {0.02f, 0.02f, 0.07f, 1};
    go->AddComponent<ShellCameraFit>();
    return camera;
}

engine::GameObject* ShellWidgets::Backdrop(engine::Scene& scene) {
    auto* bg = scene.CreateGameObject("Background");
    bg->transform()->SetPosition({0, 0, 5});
    auto* handler = bg->AddComponent<BgHandler>();
    // The picture is one world unit wide under the scaled object.
    auto* art = scene.CreateGameObject("Backdrop", bg->transform());
    art->transform()->SetLocalScale({1 / kBackdropWidthPixels, 1 / kBackdropWidthPixels, 1});
    auto* renderer = art->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = engine::SpriteLibrary::Get("Backdrop");
    // BgHandler needs the picture's proportions to size it. With a missing sprite or a zero width
    // the handler keeps its own default, and the division is skipped.
    if (renderer->sprite && renderer->sprite->size().x > 0)
        handler->heightPerWidth = renderer->sprite->size().y / renderer->sprite->size().x;
    // Far below the other pieces, so that world buttons and their icons draw over the picture as
    // long as their order is above -100.
    renderer->sortingOrder = -100;
    return bg;
}

engine::GameObject* ShellWidgets::RootCanvas(engine::Scene& scene, const std::string& name,
                                             const std::string& layer, int order) {
    auto* go = scene.CreateGameObject(name);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->sortingLayerName = layer;
    canvas->sortingOrder = order;
    // The screens are laid out for the portrait design: it always fits, and wider or taller
    // windows add room at the sides or above and below.
    canvas->screenMatchMode = engine::ScreenMatchMode::Expand;
    return go;
}

// Both anchors are the same point, so the size is fixed and does not follow the parent. The
// position runs from that point to the widget's centre, with y upwards: a box 360 high at anchor
// {0.5, 1} and y -220 has its top edge 40 below the parent's top.
RectTransform* ShellWidgets::Rect(const std::string& name, engine::Transform* parent, Vec2 anchor,
                                  Vec2 position, Vec2 size) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

RectTransform* ShellWidgets::Stretch(const std::string& name, engine::Transform* parent) {
    RectTransform* rt = RectTransform::Create(name, parent);
    rt->StretchToParent();
    return rt;
}

engine::Image* ShellWidgets::Picture(const std::string& name, engine::Transform* parent,
                                     const std::string& sprite, Vec2 anchor, Vec2 position, Vec2 size,
                                     Color color) {
    auto* image = Rect(name, parent, anchor, position, size)->gameObject()->AddComponent<engine::Image>();
    // An empty name leaves the image without a sprite, for callers that want to set one later.
    if (!sprite.empty()) image->sprite = engine::SpriteLibrary::Get(sprite);
    image->color = color;
    // The art keeps its proportions inside the box, so a box of another shape leaves room around
    // it instead of stretching the picture.
    image->preserveAspect = true;
    return image;
}

engine::Image* ShellWidgets::Panel(const std::string& name, engine::Transform* parent, Vec2 anchor,
                                   Vec2 position, Vec2 size) {
    auto* image = Rect(name, parent, anchor, position, size)->gameObject()->AddComponent<engine::Image>();
    image->sprite = engine::SpriteLibrary::Get("Panel");
    // Sliced drawing stretches the middle of the art and keeps its corners in shape, so one sprite
    // serves panels of many sizes.
    image->type = engine::Image::Type::Sliced;
    image->pixelsPerUnitMultiplier = kSliceMultiplier;
    return image;
}

// Callers pass the untranslated text, because the lookup happens here. The size box is also the
// limit for best fit, so a box that is too small shrinks the text.
engine::Text* ShellWidgets::Label(const std::string& name, engine::Transform* parent, const std::string& text,
                                  int fontSize, Vec2 anchor, Vec2 position, Vec2 size, Color color,
                                  engine::TextAnchor alignment, bool bold) {
    auto* label = Rect(name, parent, anchor, position, size)->gameObject()->AddComponent<engine::Text>();
    label->text = GameTexts::Localize(text);
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    // Presses go through the text to the graphic beneath it, such as the button it labels.
    label->raycastTarget = false;
    // Translations run longer than English: a text that does not fit draws smaller.
    label->resizeTextForBestFit = true;
    // Integer division: a label of size 38 may shrink to 19 and no further.
    label->resizeTextMinSize = fontSize / 2;
    return label;
}

// Stacks three copies of the same text, and the order of creation is the drawing order. The
// returned root has no text of its own, so changing the title later means changing each of the
// copies.
engine::GameObject* ShellWidgets::GlowTitle(const std::string& name, engine::Transform* parent,
                                            const std::string& text, int fontSize, Vec2 anchor, Vec2 position,
                                            Vec2 size, Color glow) {
    RectTransform* root = Rect(name, parent, anchor, position, size);
    // Wide faint halos first, then a tighter one, then the crisp face.
    struct Layer {
        float outline, alpha;
    } layers[] = {{22, 0.10f}, {12, 0.24f}};
    int i = 0;
    for (const Layer& l : layers) {
        engine::Text* halo =
            Label("Glow " + std::to_string(++i), root->transform(), text, fontSize, {0.5f, 0.5f}, {0, 0},
                  size, {glow.r, glow.g, glow.b, l.alpha}, engine::TextAnchor::MiddleCenter, true);
        halo->outlineWidth = l.outline;
        halo->outlineColor = glow;
        // The halos take the same box, font size and overflow mode as the face. If one differed,
        // its glow would no longer lie exactly behind the letters.
        halo->horizontalOverflow = engine::Text::HorizontalWrapMode::Overflow;
    }
    engine::Text* face = Label("Face", root->transform(), text, fontSize, {0.5f, 0.5f}, {0, 0}, size,
                               {0.92f, 1.f, 1.f, 1.f}, engine::TextAnchor::MiddleCenter, true);
    face->outlineWidth = 4;
    face->outlineColor = glow;
    face->horizontalOverflow = engine::Text::HorizontalWrapMode::Overflow;
    return root->gameObject();
}

// The label is optional, and so is the icon: without an icon the label is centred over the whole
// pill. With an icon the pill must be wider than 1.1 times its height plus 18, or no width remains
// for the label.
engine::Button* ShellWidgets::PillButton(const std::string& name, engine::Transform* parent,
                                         const std::string& label, const std::string& icon, Vec2 anchor,
                                         Vec2 position, Vec2 size, Color tint,
                                         std::function<void()> onClick) {
    RectTransform* rt = Rect(name, parent, anchor, position, size);
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->sprite = engine::SpriteLibrary::Get("Button");
    image->type = engine::Image::Type::Sliced;
    image->pixelsPerUnitMultiplier = kSliceMultiplier;
    image->color = tint;
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    TintStates(button);
    // An empty function is not added, since calling one would throw; the caller can still add
    // listeners to the returned button.
    if (onClick) button->onClick.AddListener(std::move(onClick));
    const float iconSize = size.y * 0.5f;
    float textShift = 0;
    Vec2 labelSize = size;
    if (!icon.empty()) {
        // Icon and label sit together in the middle; the label gets the width its text needs in
        // the player's language, at most what the icon leaves, and draws smaller beyond that.
        float labelWidth =
            std::min(static_cast<float>(CodePoints(GameTexts::Localize(label))) * size.y * 0.27f,
                     size.x - iconSize - 18 - size.y * 0.6f);
        // Worked example for a 600 x 100 pill with an icon and a four-character label: the icon is
        // 50 wide, the label min(4 * 27, 600 - 50 - 18 - 60) = 108, and the group 50 + 18 + 108 =
        // 176. The icon's centre is then at -88 + 25 = -63 and the label's at -63 + 25 + 18 + 54 =
        // 34, so the group spans -88 to 88.
        labelSize.x = labelWidth;
        float group = iconSize + 18 + labelWidth;
        float iconX = -group / 2 + iconSize / 2;
        Picture("Icon", rt->transform(), icon, {0.5f, 0.5f}, {iconX, 0}, {iconSize, iconSize}, kInk)
            ->raycastTarget = false;
        textShift = iconX + iconSize / 2 + 18 + labelWidth / 2;
    }
    // Gets the untranslated label, since Label localises it. The width above was counted on the
    // localised text, so both describe the same words.
    if (!label.empty())
        Label("Label", rt->transform(), label, static_cast<int>(size.y * 0.36f), {0.5f, 0.5f}, {textShift, 0},
              labelSize, kInk, engine::TextAnchor::MiddleCenter, true);
    return button;
}

engine::Button* ShellWidgets::RoundButton(const std::string& name, engine::Transform* parent,
                                          const std::string& icon, Vec2 anchor, Vec2 position, float diameter,
                                          Color tint, std::function<void()> onClick) {
    RectTransform* rt = Rect(name, parent, anchor, position, {diameter, diameter});
    auto* image = rt->gameObject()->AddComponent<engine::Image>();
    image->sprite = engine::SpriteLibrary::Get("ButtonRound");
    image->color = tint;
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    TintStates(button);
    if (onClick) button->onClick.AddListener(std::move(onClick));
    float iconSize = diameter * 0.52f;
    // The icon ignores presses, so the disc's own image below it takes them.
    Picture("Icon", rt->transform(), icon, {0.5f, 0.5f}, {0, 0}, {iconSize, iconSize}, kInk)->raycastTarget =
        false;
    return button;
}

engine::Button* ShellWidgets::TextButton(const std::string& name, engine::Transform* parent,
                                         const std::string& label, int fontSize, Vec2 anchor, Vec2 position,
                                         Vec2 size, Color color, std::function<void()> onClick) {
    RectTransform* rt = Rect(name, parent, anchor, position, size);
    auto* hit = rt->gameObject()->AddComponent<engine::Image>();
    // Label ignores presses, so this invisible image is what makes the whole box pressable.
    // Removing it would leave the button nothing to be hit on.
    hit->color = Color::clear();
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    button->transition = engine::Selectable::Transition::None;
    if (onClick) button->onClick.AddListener(std::move(onClick));
    Label("Label", rt->transform(), label, fontSize, {0.5f, 0.5f}, {0, 0}, size, color,
          engine::TextAnchor::MiddleCenter);
    return button;
}

// Returns the object of the digits, not the counter's root, so callers can write the amount
// directly. To move or hide the whole counter, use its parent.
engine::GameObject* ShellWidgets::CoinCounter(engine::Transform* parent, Vec2 anchor, Vec2 position) {
    RectTransform* rt = Rect("Coin Counter", parent, anchor, position, {300, 110});
    auto* backing = rt->gameObject()->AddComponent<engine::Image>();
    backing->sprite = engine::SpriteLibrary::Get("Button");
    backing->type = engine::Image::Type::Sliced;
    backing->pixelsPerUnitMultiplier = kSliceMultiplier * 2;
    backing->color = {0.12f, 0.1f, 0.22f, 0.92f};
    backing->raycastTarget = false;
    // The coin, then the digits a clear gap to its right.
    Picture("Coin", rt->transform(), "Coin", {0, 0.5f}, {58, 0}, {72, 72})->raycastTarget = false;
    // Measured from the left edge of the 300 wide backing, the coin covers 22 to 94 and the digits
    // 125 to 295. Left alignment keeps the first digit in place as the number grows.
    engine::Text* amount = Label("Coins", rt->transform(), "0", 50, {0, 0.5f}, {210, 0}, {170, 100}, kAmber,
                                 engine::TextAnchor::MiddleLeft, true);
    amount->gameObject()->tag = "Coins";
    return amount->gameObject();
}

// The pop-up is built complete and active, but on the "Hidden" sorting layer. The canvas is
// returned for control of the whole, and the panel is handed out separately as the parent for
// content; pass null if it is not needed.
engine::GameObject* ShellWidgets::PopUp(engine::Scene& scene, const std::string& name, Vec2 size,
                                        const std::string& title, RectTransform** panel, int order) {
    engine::GameObject* canvas = RootCanvas(scene, name, "Hidden", order);
    // Created before the panel so that it lies behind it, and stretched so that it covers the
    // screen at any window shape.
    auto* dim = Stretch("Dim", canvas->transform())->gameObject()->AddComponent<engine::Image>();
    dim->color = {0.01f, 0.0f, 0.04f, 0.78f};
    engine::Image* box = Panel("Panel", canvas->transform(), {0.5f, 0.5f}, {0, 0}, size);
    if (!title.empty()) {
        // Hangs from the panel's top edge, covering 55 to 165 units below it, with 40 units free
        // on each side. Content should start lower than that.
        engine::GameObject* heading = GlowTitle("Title", box->transform(), title, 64, {0.5f, 1.f}, {0, -110},
                                                {size.x - 80, 110}, kMagenta);
        (void)heading;
    }
    if (panel) *panel = box->gameObject()->GetComponent<RectTransform>();
    return canvas;
}

engine::Button* ShellWidgets::WorldRoundButton(engine::Scene& scene, const std::string& name,
                                               const std::string& icon, Vec2 worldPosition,
                                               float diameterPixels, Color tint, int order,
                                               std::function<void()> onClick) {
    auto* go = scene.CreateGameObject(name);
    go->transform()->SetPosition({worldPosition.x, worldPosition.y, 0});
    // Converts a diameter in design pixels to a scale for the 160 pixel art: 80 gives half of
    // kWorldPerPixel, 160 exactly kWorldPerPixel.
    float scale = diameterPixels / kRoundButtonPixels * kWorldPerPixel;
    go->transform()->SetLocalScale({scale, scale, 1});
    auto* disc = go->AddComponent<engine::SpriteRenderer>();
    disc->sprite = engine::SpriteLibrary::Get("ButtonRound");
    disc->color = tint;
    disc->sortingOrder = order;
    auto* collider = go->AddComponent<engine::CircleCollider2D>();
    // In local units, before the object's scale, so the press area shrinks and grows with the disc
    // and always matches its edge.
    collider->SetRadius(kRoundButtonPixels / 2);
    auto* button = go->AddComponent<engine::Button>();
    button->transition = engine::Selectable::Transition::None;
    if (onClick) button->onClick.AddListener(std::move(onClick));
    auto* glyph = scene.CreateGameObject("Icon", go->transform());
    // Relative to the disc, whose scale the icon inherits, so it needs no conversion of its own.
    glyph->transform()->SetLocalScale({0.85f, 0.85f, 1});
    auto* iconRenderer = glyph->AddComponent<engine::SpriteRenderer>();
    iconRenderer->sprite = engine::SpriteLibrary::Get(icon);
    iconRenderer->color = kInk;
    // One above the disc, or the icon could vanish behind it. Neighbouring buttons that may
    // overlap should therefore be at least two orders apart.
    iconRenderer->sortingOrder = order + 1;
    return button;
}

}  // namespace game

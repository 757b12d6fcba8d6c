#pragma once
// Builders of the shell screens' common pieces, so every screen has the same neon look: a dark
// backdrop, glowing panels, tinted pill and round buttons with white icons, DejaVu labels.
//
// UI placement is in canvas units of the 1080 x 1920 design, relative to an anchor of the parent
// (0..1, bottom left (0, 0)); world pieces use a camera whose one unit is 100 design pixels, so a
// sprite made for the interface (one pixel, one canvas unit) has the same size in both.
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/ui/TextAnchor.h"

namespace engine {
class Button;
class Camera;
class GameObject;
class Image;
class RectTransform;
class Scene;
class Text;
class Transform;
}  // namespace engine

namespace game {

class ShellWidgets {
  public:
    // The palette.
    static constexpr engine::Color kCyan{0.25f, 0.9f, 1.f, 1.f};
    static constexpr engine::Color kMagenta{1.f, 0.32f, 0.82f, 1.f};
    static constexpr engine::Color kAmber{1.f, 0.72f, 0.22f, 1.f};
    static constexpr engine::Color kLime{0.55f, 1.f, 0.35f, 1.f};
    static constexpr engine::Color kViolet{0.62f, 0.45f, 1.f, 1.f};
    static constexpr engine::Color kInk{0.03f, 0.03f, 0.1f, 1.f};
    static constexpr engine::Color kText{0.93f, 0.96f, 1.f, 1.f};
    static constexpr engine::Color kMuted{0.62f, 0.68f, 0.85f, 1.f};

    /// World units per design pixel: the shell cameras show 19.2 units of height.
    static constexpr float kWorldPerPixel = 0.01f;
    static constexpr float kCameraSize = 9.6f;
    /// How many design heights the shell camera shows on the current window: 1, or more on a
    /// window taller than the design, whose canvases and camera gain height alike.
    static float ViewHeightScale();
    /// Interface art has one pixel per canvas unit; a sliced image needs this multiplier for its
    /// borders to keep that size (larger values draw them thinner).
    static constexpr float kSliceMultiplier = 100.f;

    /// "Main Camera" (tag "MainCamera"), orthographic, at z = -10, with the backdrop colour.
    static engine::Camera* MainCamera(engine::Scene& scene);
    /// The "Backdrop" sprite on an object scaled by BgHandler to cover the view.
    static engine::GameObject* Backdrop(engine::Scene& scene);
    /// A root canvas on the given sorting layer.
    static engine::GameObject* RootCanvas(engine::Scene& scene, const std::string& name,
                                          const std::string& layer = "Default", int order = 0);

    /// A UI rectangle under parent, centred on `anchor` of the parent, moved by `position`.
    static engine::RectTransform* Rect(const std::string& name, engine::Transform* parent,
                                       engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
    /// A rectangle covering the whole parent.
    static engine::RectTransform* Stretch(const std::string& name, engine::Transform* parent);
    static engine::Image* Picture(const std::string& name, engine::Transform* parent,
                                  const std::string& sprite, engine::Vec2 anchor, engine::Vec2 position,
                                  engine::Vec2 size, engine::Color color = {1, 1, 1, 1});
    /// A glowing 9-slice panel ("Panel").
    static engine::Image* Panel(const std::string& name, engine::Transform* parent, engine::Vec2 anchor,
                                engine::Vec2 position, engine::Vec2 size);
    static engine::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text,
                               int fontSize, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                               engine::Color color = kText,
                               engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                               bool bold = false);
    /// A title with a soft neon glow: blurred copies of the text behind a crisp one.
    static engine::GameObject* GlowTitle(const std::string& name, engine::Transform* parent,
                                         const std::string& text, int fontSize, engine::Vec2 anchor,
                                         engine::Vec2 position, engine::Vec2 size, engine::Color glow);
    /// A pill button ("Button") tinted `tint`, with an optional icon left of its label.
    static engine::Button* PillButton(const std::string& name, engine::Transform* parent,
                                      const std::string& label, const std::string& icon, engine::Vec2 anchor,
                                      engine::Vec2 position, engine::Vec2 size, engine::Color tint,
                                      std::function<void()> onClick);
    /// A round button ("ButtonRound") tinted `tint` with a white icon.
    static engine::Button* RoundButton(const std::string& name, engine::Transform* parent,
                                       const std::string& icon, engine::Vec2 anchor, engine::Vec2 position,
                                       float diameter, engine::Color tint, std::function<void()> onClick);
    /// A plain text button (links).
    static engine::Button* TextButton(const std::string& name, engine::Transform* parent,
                                      const std::string& label, int fontSize, engine::Vec2 anchor,
                                      engine::Vec2 position, engine::Vec2 size, engine::Color color,
                                      std::function<void()> onClick);
    /// The coin counter: a coin and a number on an object tagged "Coins".
    static engine::GameObject* CoinCounter(engine::Transform* parent, engine::Vec2 anchor,
                                           engine::Vec2 position);
    /// A pop-up: its own root canvas (on "Hidden" until shown) with a dimmed screen that takes
    /// every tap and a glowing panel; returns the canvas object. `panel` gets the panel.
    static engine::GameObject* PopUp(engine::Scene& scene, const std::string& name, engine::Vec2 size,
                                     const std::string& title, engine::RectTransform** panel, int order = 0);
    /// A world sprite with a round collider that clicks like a button (the settings cluster):
    /// a tinted "ButtonRound" with an icon child, at a world position.
    static engine::Button* WorldRoundButton(engine::Scene& scene, const std::string& name,
                                            const std::string& icon, engine::Vec2 worldPosition,
                                            float diameterPixels, engine::Color tint, int order,
                                            std::function<void()> onClick);
};

}  // namespace game

#pragma once
// The accessibility panel of the home screen, opened by the third button of the settings cluster:
// three switches (colour-safe colours, reduced motion, larger text) stored at once through
// Accessibility, and DONE (or Esc) to close it. A change shows at once: tints, text size and
// motion are read by the engine every frame.
#include <array>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Toggle;
}  // namespace engine

class AccessibilityPanel : public engine::Behaviour {
  public:
    /// The pop-up canvas ("Hidden" while closed, "PopUp" while open).
    engine::WeakRef<engine::GameObject> popUp;
    /// Colour-safe palette, reduced motion, larger text.
    std::array<engine::WeakRef<engine::Toggle>, 3> toggles;

    static engine::WeakRef<AccessibilityPanel> Instance;

    void Show();
    void Hide();
    bool shown() const;
    /// A switch was flipped (the toggles call it).
    void SettingChanged(int which, bool on);

    void Awake() override;
    void Update() override;
};

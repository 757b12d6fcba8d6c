/*
 * Opens and closes the pop-up by moving its canvas between two sorting layers. The layer name is
 * the only record of being open, so shown() reads it back from the canvas. Show fills the toggles
 * from the stored settings, and a later flip comes back through SettingChanged, which stores it.
 */
#include "game/AccessibilityPanel.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StaticResets.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "game/Accessibility.h"
#include "game/Services.h"

engine::WeakRef<AccessibilityPanel> AccessibilityPanel::Instance;

KESTRUN_STATIC_RESET(AccessibilityPanel, [] { AccessibilityPanel::Instance.Reset(); });

namespace {

// Prefers a canvas on the object itself and then looks among its children. A null result makes
// shown() false and Hide do nothing.
engine::Canvas* CanvasOf(engine::GameObject* popUp) {
    if (!popUp) return nullptr;
    engine::Canvas* canvas = popUp->GetComponent<engine::Canvas>();
    return canvas ? canvas : popUp->GetComponentInChildren<engine::Canvas>(true);
}

}  // namespace

void AccessibilityPanel::Awake() {
    Instance = this;
}

bool AccessibilityPanel::shown() const {
    engine::Canvas* canvas = CanvasOf(popUp.Get());
    return canvas && canvas->sortingLayerName == "PopUp";
}

void AccessibilityPanel::Show() {
    engine::Canvas* canvas = CanvasOf(popUp.Get());
    if (!canvas) {
        engine::Debug::LogWarning("AccessibilityPanel: no pop-up to show");
        return;
    }
    // The order has to match both `toggles` and the cases in SettingChanged: 0 colours, 1 motion,
    // 2 text.
    const bool values[3] = {Accessibility::colourSafePalette(), Accessibility::reducedMotion(),
                            Accessibility::largerText()};
    // Set without notifying, since this only mirrors stored values; a notification would reach
    // SettingChanged and save them again.
    for (int i = 0; i < 3; ++i)
        if (engine::Toggle* t = toggles[static_cast<size_t>(i)].Get()) t->SetIsOnWithoutNotify(values[i]);
    canvas->sortingLayerName = "PopUp";
    Services::PlaySfx("Select");
}

void AccessibilityPanel::Hide() {
    if (engine::Canvas* canvas = CanvasOf(popUp.Get())) canvas->sortingLayerName = "Hidden";
}

void AccessibilityPanel::SettingChanged(int which, bool on) {
    switch (which) {
        case 0:
            Accessibility::SetColourSafePalette(on);
            break;
        case 1:
            Accessibility::SetReducedMotion(on);
            break;
        case 2:
            Accessibility::SetLargerText(on);
            break;
        default:
            break;
    }
}

void AccessibilityPanel::Update() {
    if (shown() && engine::Input::GetKeyDown(engine::KeyCode::Escape)) Hide();
}

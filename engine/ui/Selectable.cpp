/*
 * Keeps two flags, left button down and pointer inside, and works out the visual state from them
 * and the interactable switches whenever it is needed. The pointer handlers, enabling, disabling
 * and Update all end in ApplyTint, which writes the state's colour to the target graphic.
 */
#include "engine/ui/Selectable.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Starts at the control's own object and skips disabled groups. A group with ignoreParentGroups
// still has its own flag checked before the climb stops.
bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

// The order matters: Disabled outranks the pointer flags. A press dragged off the control shows
// Normal, and Pressed again if the pointer returns with the button held.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

void Selectable::ApplyTint() {
    // The graphic may have been added after the control.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    if (transition != Transition::ColorTint) {
        g->tint = Color::white();
        return;
    }
    Color c;
    switch (currentState()) {
        case State::Disabled:
            c = colors.disabledColor;
            break;
        case State::Pressed:
            c = colors.pressedColor;
            break;
        case State::Highlighted:
            c = colors.highlightedColor;
            break;
        default:
            c = colors.normalColor;
            break;
    }
    float m = colors.colorMultiplier;
    // The multiplier also scales alpha: 0.5 with a multiplier of 2 becomes 1.
    g->tint = {c.r * m, c.g * m, c.b * m, c.a * m};
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyTint();
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyTint();
}

void Selectable::OnDisable() {
    // Cleared so that a press or hover from before does not show when the control is enabled
    // again.
    pointerDown_ = pointerInside_ = false;
    ApplyTint();
}

// Interactable flags (own or a group's) may change at any time; the tint follows each frame.
void Selectable::Update() {
    ApplyTint();
}

}  // namespace engine

#include "game/KeyboardShot.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "game/DragFromAnywhere.h"
#include "game/SceneSwitch.h"

using engine::Input;
using engine::KeyCode;

engine::Vec3 KeyboardShot::DragFor(float angleDegrees, float p, float dragLimit) {
    // Full power is the longest drag a pointer can make in that direction: its larger axis at
    // the drag limit. The shot's force grows with the drag, so power is a share of that length.
    float a = angleDegrees * 0.017453293f;
    engine::Vec3 shot{std::cos(a), std::sin(a), 0};
    float c = std::max(std::fabs(shot.x), std::fabs(shot.y));
    return shot * (-std::clamp(p, 0.f, 1.f) * dragLimit / c);  // a drag points away from the shot
}

bool KeyboardShot::KeysApply() const {
    DragFromAnywhere* d = drag.Get();
    engine::EventSystem* events = engine::EventSystem::current();
    if (!d || !events || !SceneSwitch::Enabled) return false;
    engine::Vec2 centre{engine::Screen::width() / 2.f, engine::Screen::height() / 2.f};
    for (engine::GameObject* hit = events->Raycast(centre); hit;) {
        if (hit == d->gameObject()) return true;
        engine::Transform* up = hit->transform()->parent();
        hit = up ? up->gameObject() : nullptr;
    }
    return false;
}

void KeyboardShot::Start() {
    if (auto* nav = engine::FocusNavigator::current()) {
        engine::WeakRef<KeyboardShot> self(this);
        nav->SetKeyClaim(this, [self] {
            KeyboardShot* s = self.Get();
            return s && s->isActiveAndEnabled() && s->KeysApply();
        });
    }
}

void KeyboardShot::AimAtTarget() {
    engine::GameObject* striker = engine::GameObject::FindWithTag("Striker");
    engine::GameObject* target = engine::GameObject::FindWithTag("Player");
    if (striker && target) {
        engine::Vec3 to = target->transform()->position() - striker->transform()->position();
        if (to.x != 0 || to.y != 0) angle = std::atan2(to.y, to.x) * 57.29578f;
    }
    aimed_ = true;
}

void KeyboardShot::Update() {
    DragFromAnywhere* d = drag.Get();
    if (!d) return;
    auto* nav = engine::FocusNavigator::current();
    if ((nav && nav->focusVisible()) || !KeysApply()) return;
    // A pointer press or a shot under way: the keys wait.
    if (DragFromAnywhere::StrikerInMovement && !aiming_) return;
    if (aiming_ && !DragFromAnywhere::canMove) aiming_ = false;  // the pointer shot meanwhile

    const float dt = engine::Time::unscaledDeltaTime();
    const bool slow = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    float turn = 0, more = 0;
    if (Input::GetKey(KeyCode::LeftArrow)) turn += 1;
    if (Input::GetKey(KeyCode::RightArrow)) turn -= 1;
    if (Input::GetKey(KeyCode::UpArrow)) more += 1;
    if (Input::GetKey(KeyCode::DownArrow)) more -= 1;
    const bool space = Input::GetKeyDown(KeyCode::Space);
    if (!aiming_ && turn == 0 && more == 0 && !space) return;

    if (!aimed_) AimAtTarget();
    if (aiming_ && space) {
        aiming_ = false;
        d->Release();
        return;
    }
    angle = std::fmod(angle + turn * (slow ? kSlowTurnSpeed : kTurnSpeed) * dt + 360.f, 360.f);
    power = std::clamp(power + more * kPowerSpeed * dt, kMinPower, 1.f);
    // The bar shows the share of the longest drag: a drag's own power reads full long before that.
    aiming_ = d->AimWithoutPointer(DragFor(angle, power, d->dragLimit), power);
}

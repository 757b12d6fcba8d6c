/*
 * Turns pointer or keyboard input into shots and keeps the shot state in statics that outlive the
 * component. OnPointerDown arms one pointer, OnBeginDrag and OnDrag follow it, ApplyDrag stores
 * the clamped drag in diff, and Release turns diff into a force; resetme ends the shot after a
 * fixed wait. AimWithoutPointer and Release offer the same path to callers without pointer events.
 * Drag and release events from a pointer other than the armed one are ignored, while a second
 * press cancels the aim.
 */
#include "game/DragFromAnywhere.h"

#include <cmath>
#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/Services.h"
#include "game/GameTexts.h"
#include "game/LevelSelector.h"

int DragFromAnywhere::MovesCount = 0;
bool DragFromAnywhere::StrikerInMovement = false;
bool DragFromAnywhere::canMove = false;
bool DragFromAnywhere::isDragged = false;

KESTRUN_STATIC_RESET(DragFromAnywhere, [] {
    DragFromAnywhere::MovesCount = 0;
    DragFromAnywhere::StrikerInMovement = false;
    DragFromAnywhere::canMove = false;
    DragFromAnywhere::isDragged = false;
});

namespace {

constexpr const char* kHelpShownKey = "HelpShown";

// References that are unset or whose object has gone are skipped, so callers need no checks.
void SetShown(const engine::WeakRef<engine::GameObject>& ref, bool shown) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(shown);
}

engine::BoxCollider2D* BoxOf(const engine::WeakRef<engine::GameObject>& striker) {
    engine::GameObject* go = striker.Get();
    return go ? go->GetComponent<engine::BoxCollider2D>() : nullptr;
}

engine::Rigidbody2D* BodyOf(const engine::WeakRef<engine::GameObject>& striker) {
    engine::GameObject* go = striker.Get();
    return go ? go->GetComponent<engine::Rigidbody2D>() : nullptr;
}

}  // namespace

DragFromAnywhere::DragFromAnywhere() : dragLimit(kDragLimit) {}

float DragFromAnywhere::Power(engine::Vec3 drag, float limit) {
    // Avoids dividing by zero, and written this way it also turns a NaN limit into 0.
    if (!(limit > 0)) return 0;
    float m = std::max(std::fabs(drag.x), std::fabs(drag.y));
    return std::min(1.f, m / limit);
}

int DragFromAnywhere::LitSegments(float power) {
    int lit = 0;
    // Power 0.75, from a drag of (3, -4.5) with limit 6, passes the first five thresholds and
    // lights five segments.
    for (float threshold : kPowerThresholds)
        if (power >= threshold) ++lit;
    return lit;
}

void DragFromAnywhere::Start() {
    aimPointer_ = kNoPointer;
    // The statics survive a scene change, so a shot cut off by one would otherwise leave the new
    // level locked.
    StrikerInMovement = false;
    canMove = false;
    isDragged = false;
    MovesCount = 0;
    engine::Time::SetTargetFrameRate(60);

    if (engine::GameObject* filler = ArrowFiller.Get()) {
        filler_Scale = filler->transform()->localScale();
        filler->SetActive(false);
    }
    SetShown(ArrowVisible, false);
    SetShown(strikeEffect, false);
    if (levelInc.size() < kPowerThresholds.size())
        engine::Debug::LogError("DragFromAnywhere needs " + std::to_string(kPowerThresholds.size()) +
                                " power segments; it has " + std::to_string(levelInc.size()));
    if (!engine::PlayerPrefs::HasKey(kHelpShownKey) && LevelSelector::SELECTED_LEVEL == 1)
        SetShown(Hand, true);
}

void DragFromAnywhere::OnPointerDown(engine::PointerEventData& eventData) {
    // The right and middle buttons look around the board (Zoom_Pan); they never aim.
    if (eventData.button != engine::PointerEventData::InputButton::Left) return;
    // A second finger turns the gesture into looking around: the aim is dropped, no shot.
    if (canMove && eventData.pointerId != aimPointer_) {
        // The second pointer is not armed by this press; a new press is needed to aim.
        CancelAim();
        return;
    }
    // A press during a shot changes nothing.
    if (!StrikerInMovement) {
        canMove = true;
        StrikerInMovement = true;
        aimPointer_ = eventData.pointerId;
    }
    // The first press ever, in whichever level, retires the hint for good.
    if (!engine::PlayerPrefs::HasKey(kHelpShownKey)) {
        SetShown(Hand, false);
        engine::PlayerPrefs::SetInt(kHelpShownKey, 1);
        engine::PlayerPrefs::Save();
    }
}

void DragFromAnywhere::CancelAim() {
    if (!canMove) return;  // a shot that runs goes on
    canMove = false;
    isDragged = false;
    StrikerInMovement = false;
    aimPointer_ = kNoPointer;
    SetShown(ArrowFiller, false);
    SetShown(ArrowVisible, false);
    for (auto& segment : levelInc) SetShown(segment, false);
}

void DragFromAnywhere::OnBeginDrag(engine::PointerEventData& eventData) {
    if (!canMove || eventData.pointerId != aimPointer_) return;
    SetShown(ArrowFiller, true);
    SetShown(ArrowVisible, true);
    // The drag is measured from here, where the drag began, and not from the press.
    ScreenToBoard(eventData.position, originPos);
    isDragged = true;
}

void DragFromAnywhere::OnDrag(engine::PointerEventData& eventData) {
    if (!canMove || eventData.pointerId != aimPointer_) return;
    ScreenToBoard(eventData.position, endPos);
    ApplyDrag(endPos - originPos);
}

void DragFromAnywhere::ApplyDrag(engine::Vec3 raw, float shownPower) {
    // The axes are clamped separately: with a limit of 6, a raw (8, -3) becomes (6, -3). The arrow
    // follows the clamped drag, here about -27 degrees, and the power is 1.
    diff = {std::clamp(raw.x, -dragLimit, dragLimit), std::clamp(raw.y, -dragLimit, dragLimit), raw.z};

    // shownPower changes the bar and the fill alone; the shot's force still comes from diff.
    const float power = shownPower >= 0 ? std::min(shownPower, 1.f) : Power(diff, dragLimit);
    const int lit = LitSegments(power);
    for (std::size_t k = 0; k < levelInc.size(); ++k)
        SetShown(levelInc[k], k < kPowerThresholds.size() && static_cast<int>(k) < lit);

    if (engine::GameObject* filler = ArrowFiller.Get()) {
        filler_Scale.x = power;
        filler->transform()->SetLocalScale(filler_Scale);
    }
    if (engine::GameObject* arrow = ArrowVisible.Get())
        arrow->transform()->SetLocalEulerAngles({0, 0, std::atan2(diff.y, diff.x) * 57.29578f});
}

bool DragFromAnywhere::AimWithoutPointer(engine::Vec3 drag, float shownPower) {
    if (!StrikerInMovement) {
        engine::PointerEventData none;
        OnPointerDown(none);
    }
    if (!canMove) return false;
    if (!isDragged) {
        SetShown(ArrowFiller, true);
        SetShown(ArrowVisible, true);
        // No begin-drag event comes on this path, and Release refuses to shoot without this flag.
        isDragged = true;
    }
    ApplyDrag(drag, shownPower);
    return true;
}

void DragFromAnywhere::OnPointerUp(engine::PointerEventData& eventData) {
    if (!canMove || eventData.pointerId != aimPointer_) return;
    // A tap without a drag aims nothing: it disarms, so the camera is free again.
    if (!isDragged) {
        CancelAim();
        return;
    }
    Release();
}

bool DragFromAnywhere::Release() {
    if (!canMove || !isDragged) return false;
    aimPointer_ = kNoPointer;

    if (auto* box = BoxOf(Striker)) box->SetEnabled(false);
    // Counted at the release, so a goal reached by this very shot already includes it in the
    // stars.
    ++MovesCount;
    if (engine::Text* label = MovesCountTxt.Get())
        label->text = game::GameTexts::Format("play_moves", {std::to_string(MovesCount)});
    canMove = false;
    isDragged = false;
    StrikerInMovement = true;
    SetShown(ArrowFiller, false);
    SetShown(ArrowVisible, false);
    for (auto& segment : levelInc) SetShown(segment, false);  // the meter clears with the shot

    // A force over one physics step, in the striker's own axes.
    if (auto* body = BodyOf(Striker)) {
        // kForcePerUnit is negative, hence the slingshot: a drag of (3, -4.5) pushes with (-2100,
        // 3150).
        body->AddRelativeForce({diff.x * kForcePerUnit, diff.y * kForcePerUnit}, engine::ForceMode2D::Force);
    } else {
        engine::Debug::LogWarning("DragFromAnywhere: the striker has no Rigidbody2D to shoot");
    }
    StartRoutine(resetme());
    Services::PlaySfx("Shoot");

    engine::GameObject* effect = strikeEffect.Get();
    if (effect) {
        // The arrow is hidden by now but keeps the angle of the last drag.
        if (engine::GameObject* arrow = ArrowVisible.Get())
            effect->transform()->SetEulerAngles(arrow->transform()->localEulerAngles());
        effect->SetActive(true);
    }
    return true;
}

// The wait is fixed: a striker still moving is stopped, and one that came to rest early still
// blocks aiming until the end. Striker is looked up again after the wait, since it may have gone
// meanwhile.
engine::Routine DragFromAnywhere::resetme() {
    co_await engine::WaitForSeconds(kShotDuration);
    if (auto* box = BoxOf(Striker)) box->SetEnabled(true);
    if (auto* body = BodyOf(Striker)) body->SetVelocity({0, 0});
    StrikerInMovement = false;
    canMove = false;
    SetShown(strikeEffect, false);
}

bool DragFromAnywhere::ScreenToBoard(engine::Vec2 screen, engine::Vec3& world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        if (!warnedNoCamera_)
            engine::Debug::LogWarning(
                "DragFromAnywhere: no camera tagged MainCamera; drags read as no movement");
        warnedNoCamera_ = true;
        // The output is left as it was, so callers that ignore the result keep the previous point;
        // the flag limits the warning to one per component.
        return false;
    }
    world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return true;
}

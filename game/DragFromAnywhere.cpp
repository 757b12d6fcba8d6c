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
#include "game/AudioHandler.h"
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

DragFromAnywhere::DragFromAnywhere() : dragLimit(6) {}

float DragFromAnywhere::Power(engine::Vec3 drag) {
    float m = std::max(std::fabs(drag.x), std::fabs(drag.y));
    return std::min(1.f, std::fabs(m * drag.magnitude() * 0.15f));
}

int DragFromAnywhere::LitSegments(float power) {
    int lit = 0;
    for (float threshold : kPowerThresholds)
        if (power >= threshold) ++lit;
    return lit;
}

void DragFromAnywhere::Start() {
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

void DragFromAnywhere::OnPointerDown(engine::PointerEventData&) {
    // A press during a shot changes nothing.
    if (!StrikerInMovement) {
        canMove = true;
        StrikerInMovement = true;
    }
    // The first press ever, in whichever level, retires the hint for good.
    if (!engine::PlayerPrefs::HasKey(kHelpShownKey)) {
        SetShown(Hand, false);
        engine::PlayerPrefs::SetInt(kHelpShownKey, 1);
        engine::PlayerPrefs::Save();
    }
}

void DragFromAnywhere::OnBeginDrag(engine::PointerEventData& eventData) {
    if (!canMove) return;
    SetShown(ArrowFiller, true);
    SetShown(ArrowVisible, true);
    ScreenToBoard(eventData.position, originPos);
    isDragged = true;
}

void DragFromAnywhere::OnDrag(engine::PointerEventData& eventData) {
    if (!canMove) return;
    ScreenToBoard(eventData.position, endPos);
    engine::Vec3 raw = endPos - originPos;
    diff = {std::clamp(raw.x, -dragLimit, dragLimit), std::clamp(raw.y, -dragLimit, dragLimit), raw.z};

    const float power = Power(diff);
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

void DragFromAnywhere::OnPointerUp(engine::PointerEventData&) {
    // A release without a drag leaves the press armed.
    if (!canMove || !isDragged) return;

    if (auto* box = BoxOf(Striker)) box->SetEnabled(false);
    ++MovesCount;
    if (engine::Text* label = MovesCountTxt.Get()) label->text = game::GameTexts::Format("play_moves", {std::to_string(MovesCount)});
    canMove = false;
    isDragged = false;
    StrikerInMovement = true;
    SetShown(ArrowFiller, false);
    SetShown(ArrowVisible, false);

    // A force over one physics step, in the striker's own axes.
    if (auto* body = BodyOf(Striker)) {
        body->AddRelativeForce({diff.x * kForcePerUnit, diff.y * kForcePerUnit}, engine::ForceMode2D::Force);
    } else {
        engine::Debug::LogWarning("DragFromAnywhere: the striker has no Rigidbody2D to shoot");
    }
    StartRoutine(resetme());
    if (AudioHandler* audio = AudioHandler::Instance.Get()) audio->PlaySfx("Shoot");

    engine::GameObject* effect = strikeEffect.Get();
    if (effect) {
        if (engine::GameObject* arrow = ArrowVisible.Get())
            effect->transform()->SetEulerAngles(arrow->transform()->localEulerAngles());
        effect->SetActive(true);
    }
}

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
        return false;
    }
    world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return true;
}

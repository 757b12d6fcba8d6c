/*
 * A left click plays the knock and starts a routine that moves and tints the lock badge frame by
 * frame. The click handler stores the badge's resting position and colour once, and the routine
 * works out every frame from those two values.
 */
#include "game/LockedLevelFeedback.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "game/Services.h"

void LockedLevelFeedback::OnPointerClick(engine::PointerEventData& eventData) {
    if (eventData.button != engine::PointerEventData::InputButton::Left) return;
    Services::PlaySfx("WallHit");
    engine::Image* lock = lockImage.Get();
    if (!lock) return;
    auto* rt = lock->GetComponent<engine::RectTransform>();
    if (!rt) return;
    // Stored on the first tap only: a later tap can land mid-shake, and taking the displaced,
    // tinted badge as its rest would keep it that way.
    if (!rested_) {
        restPosition_ = rt->anchoredPosition();
        restColor_ = lock->color;
        rested_ = true;
    }
    if (shaking_) StopRoutine(shake_);
    shake_ = StartRoutine(Shake());
}

engine::Routine LockedLevelFeedback::Shake() {
    shaking_ = true;
    // Three swings that die away, and a flash that fades back to the lock's own colour.
    for (float t = 0; t < kSeconds; t += engine::Time::unscaledDeltaTime()) {
        // With t = 0.1, left is 0.75 and the angle 1.5 pi, so the offset is 14 * 0.75 * -1 =
        // -10.5.
        const float left = 1 - t / kSeconds;
        engine::Image* lock = lockImage.Get();
        auto* rt = lock ? lock->GetComponent<engine::RectTransform>() : nullptr;
        if (!rt) break;
        rt->SetAnchoredPosition(restPosition_ +
                                engine::Vec2{kSwing * left * std::sin(t / kSeconds * 6 * 3.14159265f), 0});
        lock->color = engine::Color::Lerp(restColor_, kFlash, left);
        co_await engine::NextFrame();
    }
    // The loop's last frame still lies slightly off the rest, so position and colour are set back
    // exactly.
    if (engine::Image* lock = lockImage.Get()) {
        if (auto* rt = lock->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(restPosition_);
        lock->color = restColor_;
    }
    shaking_ = false;
}

/*
 * Offers a shake as a routine that moves the object once per frame and then puts it back; Start
 * publishes the component through Instance.
 */
#include "game/CameraShake.h"

#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/Accessibility.h"

engine::WeakRef<CameraShake> CameraShake::Instance;

KESTRUN_STATIC_RESET(CameraShake, [] { CameraShake::Instance.Reset(); });

void CameraShake::Start() {
    Instance = this;
}

engine::Routine CameraShake::Shake(float duration, float magnitude) {
    engine::Debug::Log("Camera shake....!!");
    if (Accessibility::reducedMotion()) co_return;  // the view never shakes with reduced motion
    // The routine may run on another component: reach the shaken object only while it lives.
    engine::WeakRef<engine::Transform> shaken(transform());
    const engine::Vec3 original = transform()->localPosition();
    float elapsed = 0;
    // With a duration of 0.1 and frames of 0.04 s the object is placed at elapsed 0, 0.04 and
    // 0.08, and the loop ends at 0.12.
    while (elapsed < duration) {
        engine::Transform* t = shaken.Get();
        if (!t) co_return;
        // Each position replaces the last one instead of adding to it, so the object cannot drift
        // beyond the magnitude.
        t->SetLocalPosition({engine::Random::Range(-magnitude, magnitude),
                             engine::Random::Range(-magnitude, magnitude), original.z});
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    if (engine::Transform* t = shaken.Get()) t->SetLocalPosition(original);
}

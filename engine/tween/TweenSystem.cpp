/*
 * Holds the running tweens and steps them once per frame in AfterUpdate. Ending a tween only marks
 * it dead, whether by Kill, by its owner going away, by finishing or by an exception; the entries
 * are erased after the pass. That lets callbacks start and kill tweens while the list is being
 * walked.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <exception>

#include "engine/CallGuarded.h"
#include "engine/Debug.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"

namespace engine {

float TweenSystem::durationScale = 1;
KESTRUN_STATIC_RESET(TweenDurationScale, [] { TweenSystem::durationScale = 1; });

void TweenSystem::Start(TweenSettings settings) {
    if (!settings.name.empty()) Kill(settings.name);
    // Only the duration is scaled, not the delay. A negative scale counts as 0, which finishes the
    // tween at its first step.
    settings.duration *= std::max(durationScale, 0.f);
    auto tw = std::make_unique<Running>();
    // Remembered now because a weak reference later reads null both for "never had an owner" and
    // for "owner destroyed"; only the second ends the tween.
    tw->hasOwner = settings.owner.Get() != nullptr;
    tw->startFrame = Time::frameCount();
    tw->settings = std::move(settings);
    tweens_.push_back(std::move(tw));
}

bool TweenSystem::Kill(const std::string& name) {
    bool found = false;
    for (auto& tw : tweens_)
        if (!tw->dead && tw->settings.name == name) {
            tw->dead = true;
            found = true;
        }
    return found;
}

void TweenSystem::KillOwnedBy(const Object* owner) {
    for (auto& tw : tweens_)
        if (tw->hasOwner && tw->settings.owner.Get() == owner) tw->dead = true;
}

void TweenSystem::KillAll() {
    for (auto& tw : tweens_) tw->dead = true;
}

bool TweenSystem::IsRunning(const std::string& name) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](auto& tw) { return !tw->dead && tw->settings.name == name; });
}

int TweenSystem::runningCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](auto& tw) { return !tw->dead; }));
}

void TweenSystem::AfterUpdate() {
    const long frame = Time::frameCount();
    // Index loop: callbacks may start tweens (appended, first stepped next frame) or kill some.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        // A plain pointer to the heap entry, since a callback that starts a tween can reallocate
        // the vector.
        Running* tw = tweens_[i].get();
        if (tw->dead || tw->startFrame == frame) continue;
        CallGuarded(
            [&] {
                if (Step(*tw)) {
                    tw->dead = true;
                    if (tw->settings.onComplete) {
                        // Moved out: the callback may start a tween under the same name.
                        auto done = std::move(tw->settings.onComplete);
                        done();
                    }
                }
            },
            [&tw](const char* what) {
                tw->dead = true;
                Debug::LogError("Tween '" + tw->settings.name + "' failed" +
                                (what ? std::string(": ") + what : ""));
            });
    }
    std::erase_if(tweens_, [](auto& tw) { return tw->dead; });
}

bool TweenSystem::Step(Running& tw) {
    const TweenSettings& s = tw.settings;
    if (tw.hasOwner) {
        Object* owner = s.owner.Get();
        if (!owner || owner->IsDestroyRequested()) {
            tw.dead = true;
            return false;
        }
    }
    tw.elapsed += s.unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Time past the delay: with delay 0.5 and elapsed 0.75, t is 0.25. While it is negative,
    // onStep is not called.
    float t = tw.elapsed - std::max(0.f, s.delay);
    if (t < 0) return false;
    // The duration test comes first, so t / duration is never computed for a duration of 0.
    bool finished = !(s.duration > 0) || t >= s.duration;
    Vec2 value = finished ? s.to : Vec2::Lerp(s.from, s.to, Easing::Evaluate(s.ease, t / s.duration));
    if (s.onStep) s.onStep(value);
    return finished && !tw.dead;  // a step that killed its own tween does not complete it
}

}  // namespace engine

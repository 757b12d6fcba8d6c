/*
 * Forwards tween calls to the current engine's TweenSystem, looked up anew on each call so that no
 * pointer outlives an engine. To only packs its arguments into settings; Start holds the fallback
 * for when there is no system.
 */
#include "engine/tween/Tween.h"

#include "engine/Debug.h"

namespace engine {

namespace {
TweenSystem* System() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<TweenSystem>() : nullptr;
}
}  // namespace

void Tween::To(Object* owner, std::string name, Vec2 from, Vec2 to, float duration, Ease ease,
               std::function<void(Vec2)> onStep, std::function<void()> onComplete) {
    // Delay and unscaledTime keep their defaults: no wait, game time.
    TweenSettings s;
    s.name = std::move(name);
    s.owner = owner;
    s.from = from;
    s.to = to;
    s.duration = duration;
    s.ease = ease;
    s.onStep = std::move(onStep);
    s.onComplete = std::move(onComplete);
    Start(std::move(s));
}

void Tween::Start(TweenSettings settings) {
    if (TweenSystem* sys = System()) {
        sys->Start(std::move(settings));
        return;
    }
    Debug::LogWarning("No tween system: tween '" + settings.name + "' jumps to its end");
    // An owner on its way out gets no callbacks, as in an animated tween.
    if (settings.owner.Get() && settings.owner->IsDestroyRequested()) return;
    if (settings.onStep) settings.onStep(settings.to);
    if (settings.onComplete) settings.onComplete();
}

bool Tween::Kill(const std::string& name) {
    TweenSystem* sys = System();
    // Without a system nothing can be running, so the answer is false.
    return sys && sys->Kill(name);
}

bool Tween::IsRunning(const std::string& name) {
    TweenSystem* sys = System();
    return sys && sys->IsRunning(name);
}

}  // namespace engine

#pragma once
// Named tweens of a 2D point, stepped once per frame after routines (AfterUpdate).
//
// A tween moves a value from `from` to `to` over `duration` seconds (after `delay`), shaped by an
// easing curve, calling onStep with the current value at every step and onComplete once after the
// last step, whose value is exactly `to`. A tween starts stepping on the frame after the one that
// started it. Starting a tween under a name that is running replaces the old one (which neither
// steps nor completes again); an empty name never clashes.
//
// Owner: a tween may name the object it works for. Once that object is destroyed (or asked to be)
// the tween ends silently, without onComplete, so callbacks never reach a dead component. A
// callback that throws is logged and ends its tween only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Easing.h"

namespace engine {

struct TweenSettings {
    std::string name;
    /// Optional: the tween ends silently when this object is destroyed.
    WeakRef<Object> owner;
    Vec2 from, to;
    /// Seconds; 0 or less finishes at the first step.
    float duration = 1;
    Ease ease = Ease::Linear;
    /// Seconds before the first movement.
    float delay = 0;
    /// Real time instead of game time (ignores Time::timeScale).
    bool unscaledTime = false;
    std::function<void(Vec2)> onStep;
    std::function<void()> onComplete;
};

class TweenSystem : public EngineSystem {
  public:
    /// Every tween started lasts its duration times this (1: as asked; reduced motion lowers it).
    static float durationScale;

    void Start(TweenSettings settings);
    /// Ends the named tween without completing it. False when none runs under the name.
    bool Kill(const std::string& name);
    /// Ends every tween owned by `owner`, without completing them.
    void KillOwnedBy(const Object* owner);
    void KillAll();
    bool IsRunning(const std::string& name) const;
    int runningCount() const;

    void AfterUpdate() override;
    double SecondsUntilChange() const override { return runningCount() > 0 ? 0 : 1e300; }

  private:
    struct Running {
        TweenSettings settings;
        bool hasOwner = false;
        float elapsed = 0;
        long startFrame = 0;
        bool dead = false;
    };
    bool Step(Running& tw);
    // Entries are stable while callbacks add tweens during a pass.
    std::vector<std::unique_ptr<Running>> tweens_;
};

}  // namespace engine

#pragma once
// The tween facade for game code, on the current engine's TweenSystem:
//
//   engine::Tween::To(this, "MovePlayer", from, to, 0.25f, engine::Ease::SineIn,
//                     [obj = engine::WeakRef<GameObject>(go)](engine::Vec2 p) { ... },
//                     [] { ... });
//
// Without a TweenSystem in the engine a tween is not animated: it logs a warning and jumps to its
// end at once (one onStep with `to`, then onComplete), so the game still reaches its next state.
#include <functional>
#include <string>

#include "engine/tween/TweenSystem.h"

namespace engine {

class Tween {
  public:
    /// Tweens a 2D point on game (scaled) time; see TweenSystem for the rules.
    static void To(Object* owner, std::string name, Vec2 from, Vec2 to, float duration, Ease ease,
                   std::function<void(Vec2)> onStep, std::function<void()> onComplete = {});
    /// Every option (delay, unscaled time).
    static void Start(TweenSettings settings);
    static bool Kill(const std::string& name);
    static bool IsRunning(const std::string& name);
};

}  // namespace engine

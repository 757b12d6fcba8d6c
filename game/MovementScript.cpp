/*
 * Runs the pull-in as an ownerless tween from the object's current position to the end point. Its
 * completion callback, not the caller, turns navigation back on and notifies the goal.
 */
#include "game/MovementScript.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "game/CheckCollision.h"
#include "game/SceneSwitch.h"

void MovementScript::TweenMove(engine::GameObject* obj, float endX, float endY, float time) {
    // Without an object the tween runs from the end point to itself, so `time` still passes before
    // completion.
    engine::Vec2 from{endX, endY};
    if (obj) {
        from = obj->transform()->position().xy();
    } else {
        engine::Debug::LogWarning("MovementScript: nothing to pull in; the level completes in place");
    }
    SceneSwitch::Enabled = false;
    // No owner: the pull-in must finish even if the striker is gone, or the panel never opens.
    engine::WeakRef<engine::GameObject> target(obj);
    engine::Tween::To(
        nullptr, kTweenName, from, {endX, endY}, time, engine::Ease::SineIn,
        [target](engine::Vec2 p) {
            // Looked up at each step, since the object may be destroyed during the tween.
            if (engine::GameObject* go = target.Get()) go->transform()->SetPosition({p.x, p.y, 0});
        },
        [] {
            SceneSwitch::Enabled = true;
            if (CheckCollision* goal = CheckCollision::Instance.Get()) goal->LevelCompleteVisible();
        });
}

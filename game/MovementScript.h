#pragma once
// Pulls an object to a point with the tween named "MovePlayer" (sine ease-in). Used by the goal to
// draw the striker into the target; navigation is off while it runs.
namespace engine {
class GameObject;
}

class MovementScript {
  public:
    /// Name of the pull-in tween; starting another pull-in replaces a running one.
    static constexpr const char* kTweenName = "MovePlayer";

    /// Glides `obj` from where it is to (endX, endY, 0) in `time` seconds of game time. Lowers
    /// SceneSwitch::Enabled until the end, then raises it and tells the goal
    /// (CheckCollision::Instance) that the level-complete panel may open. A null object is logged
    /// and still completes, so the panel opens.
    void TweenMove(engine::GameObject* obj, float endX, float endY, float time);
};

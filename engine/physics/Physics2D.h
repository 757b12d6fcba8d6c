#pragma once
// The 2D physics world: one Box2D world stepped in the engine's fixed steps, plus the static
// queries game code uses (Physics2D::OverlapPoint, Physics2D::Raycast, ...).
//
// Add one to the engine at app start: engine.AddSystem(std::make_unique<engine::Physics2D>()).
// Without it, rigidbodies and colliders log one error and stay inert.
//
// Each fixed step (after every FixedUpdate):
//   1. bodies follow transforms that code has moved; colliders follow new placements, hosts,
//      settings and tile map edits; forces added since the last step are pending in the bodies;
//   2. one Box2D step of Time::fixedDeltaTime (0.02 s), 8 velocity and 3 position iterations;
//   3. bodies' positions and z rotations are written to their transforms (z position is kept);
//   4. collision and trigger enter/exit callbacks are delivered in the order Box2D reported them,
//      to every enabled component of both objects (for a collider on a child of a rigidbody, the
//      rigidbody's object too). Callbacks may move, destroy, enable or disable anything: the
//      world is not stepping any more, and changes are picked up before the next step.
// An enter whose colliders were switched off or destroyed by an earlier callback of the same
// batch is dropped (so a goal that switches its trigger off fires once); an exit is delivered
// only after its enter, and only while both colliders still exist.
#include <limits>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/physics/RaycastHit2D.h"

class b2World;
struct b2AABB;

namespace engine {

class Collider2D;
class ContactRecorder;
class Rigidbody2D;
class Scene;
class Transform;

class Physics2D : public EngineSystem {
  public:
    /// Box2D solver iterations per step (the usual values).
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    /// Longest ray cast; longer distances (and infinity) are cut to this.
    static constexpr float kMaxRayDistance = 100000.f;

    Physics2D();
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    /// The physics system of the current engine, or nullptr.
    static Physics2D* Current();

    /// World gravity in units/s^2; (0, 0) by default (the board is seen from above).
    static Vec2 gravity();
    static void SetGravity(Vec2 gravity);
    /// Whether queries see triggers; true by default.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    /// The collider containing the world point, the one with the lowest z when several do (then
    /// the oldest); nullptr when none does. Switched-off colliders are never found.
    static Collider2D* OverlapPoint(Vec2 point);
    /// Every collider containing the point, by increasing z (then age).
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point);
    /// The first surface the ray meets within `distance` units. Tile outlines are met only from
    /// their open side; a ray starting inside a circle or box does not hit it.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                                float distance = std::numeric_limits<float>::infinity());

    // EngineSystem
    void FixedStep(float dt) override;
    void OnSceneUnloading(Scene& scene) override;

    /// One step of dt seconds with its callbacks; what FixedStep does. Ignored (logged) from
    /// inside a physics callback.
    void Simulate(float dt);
    /// Brings pending changes of bodies and colliders into the world (queries do this first).
    void SyncFromScene();

    /// Box2D bodies in the world (one per rigidbody, one per static collider).
    int bodyCount() const;
    /// Colliders currently touching, counted per pair (tests).
    int contactPairCount() const;
    b2World& world() { return *world_; }

  private:
  public:
    /// Every frame while a body that is not static is awake (it may move).
    double SecondsUntilChange() const override;

  private:
    friend class Rigidbody2D;
    friend class Collider2D;

    void Register(Rigidbody2D* rb);
    void Unregister(Rigidbody2D* rb);
    void Register(Collider2D* c);
    void Unregister(Collider2D* c);
    ContactRecorder& recorder() { return *recorder_; }
    // Wakes sleeping bodies in the box, so they notice a collider that appeared or moved there.
    void WakeBodiesIn(const b2AABB& box);
    void Deliver();
    std::vector<Collider2D*> CollidersAt(Vec2 point);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactRecorder> recorder_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    Vec2 gravity_;
    bool queriesHitTriggers_ = true;
    bool delivering_ = false;
};

/// World pose of a transform for Box2D: x, y and the rotation about z in radians.
void WorldPose2D(const Transform* t, Vec2& position, float& radians);

}  // namespace engine

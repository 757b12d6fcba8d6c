#pragma once
// A 2D physics body. Colliders on its object and on its children move with it; without a
// Rigidbody2D a collider is static.
//
// Units: positions in world units (one tile cell is one unit), velocities in units/s, angles in
// degrees, angular velocity in degrees/s, mass in kg. The body lives while the component is active
// and enabled; settings made before (in a builder) are applied when it is created.
//
// Box2D moves a body at most 2 units per fixed step: at the 0.02 s step, speeds above 100 units/s
// are cut to 100.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class b2Body;

namespace engine {

class Collider2D;
class Physics2D;

enum class RigidbodyType2D {
    /// Moved by forces and contacts.
    Dynamic,
    /// Moved only by its velocity; pushes dynamic bodies, makes no contacts with static ones.
    Kinematic,
    /// Never moves.
    Static,
};

enum class ForceMode2D {
    /// Acts over the next fixed step: the velocity changes by force x step / mass.
    Force,
    /// Changes the velocity at once by impulse / mass.
    Impulse,
};

enum class CollisionDetectionMode2D {
    /// Continuous against static colliders only (always on in Box2D).
    Discrete,
    /// Continuous against dynamic bodies too (a Box2D bullet): a fast small body never tunnels a thin one.
    Continuous,
};

class Rigidbody2D : public Component {
  public:
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);

    /// Mass in kg, 1 by default; overrides the mass Box2D would derive from the collider areas.
    float mass() const { return mass_; }
    void SetMass(float mass);
    /// Linear damping (1/s), 0 by default.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    /// Angular damping (1/s), 0.05 by default.
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    /// Multiplier of Physics2D::gravity() for this body, 1 by default.
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    /// A body that is not simulated keeps its state but neither moves nor touches anything.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// World position of the body (its object's x and y).
    Vec2 position() const;
    /// Teleports the body and its object (z is kept).
    void SetPosition(Vec2 position);
    /// Rotation about z in degrees.
    float rotation() const;
    void SetRotation(float degrees);
    /// Moves the body to `position` during the next fixed step, sweeping through what lies between
    /// (contacts happen on the way); its velocity is restored afterwards.
    void MovePosition(Vec2 position);

    /// Adds a force at the centre of mass, in world axes.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Adds a force given in the body's own axes (it turns with the body).
    void AddRelativeForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Torque in kg*units^2/s^2 (Force) or kg*units^2/s (Impulse), counter-clockwise positive.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    void Sleep();
    void WakeUp();
    bool IsAwake() const;
    bool IsSleeping() const { return !IsAwake(); }

    /// The Box2D body while it exists (tools and tests); nullptr otherwise.
    b2Body* body() const { return body_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Physics2D;
    friend class Collider2D;

    void CreateBody();
    void DestroyBody();
    // Box2D recomputes the mass from the fixtures whenever they change; put ours back.
    void ApplyMass();
    // Before a step: follow transforms that code has moved.
    void PullTransform();
    // After a step: write the body's placement to the transform.
    void PushTransform();
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    // Placement of the object as a Box2D pose (x, y, radians).
    void ReadTransformPose(Vec2& position, float& radians) const;

    Physics2D* physics_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1.f;
    bool freezeRotation_ = false;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    bool simulated_ = true;

    // State kept while there is no body (and handed to the next one).
    Vec2 velocity_;
    float angularVelocity_ = 0;  // degrees/s
    Vec2 pendingForce_;
    float pendingTorque_ = 0;

    // What the transform looked like when the body last matched it.
    unsigned long syncedVersion_ = 0;
    float syncedX_ = 0, syncedY_ = 0, syncedAngle_ = 0;

    bool hasMoveTarget_ = false;
    Vec2 moveTarget_;
    float savedVelocityX_ = 0, savedVelocityY_ = 0;
};

}  // namespace engine

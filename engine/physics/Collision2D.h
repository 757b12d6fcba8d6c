#pragma once
// What OnCollisionEnter2D / OnCollisionExit2D receive: the other collider and the contact
// captured when the touch began (points, normal, separation, relative velocity). Valid only
// during the callback; keep a WeakRef to anything needed later.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct ContactPoint2D {
    /// World point of contact.
    Vec2 point;
    /// Unit normal pointing from the other collider towards this object's collider: the
    /// direction in which the contact pushes this object.
    Vec2 normal;
    /// Distance between the surfaces at the point; negative while they overlap.
    float separation = 0;
    /// The other collider and this object's collider.
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
};

class Collision2D {
  public:
    Collision2D() = default;
    /// `collider` is the incoming (other) collider, `otherCollider` the receiver's own.
    Collision2D(Collider2D* collider, Collider2D* otherCollider, Vec2 relativeVelocity,
                std::vector<ContactPoint2D> contacts);

    /// The other collider and this object's collider.
    Collider2D* collider() const { return collider_; }
    Collider2D* otherCollider() const { return otherCollider_; }
    /// Rigidbodies carrying them (nullptr for static colliders).
    Rigidbody2D* rigidbody() const { return rigidbody_; }
    Rigidbody2D* otherRigidbody() const { return otherRigidbody_; }
    /// The other object: the one with the other collider's rigidbody, else the collider's own.
    GameObject* gameObject() const;
    Transform* transform() const;

    /// Velocity of the other body minus this one's at the moment of contact (units/s).
    Vec2 relativeVelocity() const { return relativeVelocity_; }

    /// Contact points: 1 or 2 on enter, 0 on exit.
    int contactCount() const { return static_cast<int>(contacts_.size()); }
    const std::vector<ContactPoint2D>& contacts() const { return contacts_; }
    /// A contact by index; an index out of range is logged and gives an empty contact.
    ContactPoint2D GetContact(int index) const;

  private:
    Collider2D* collider_ = nullptr;
    Collider2D* otherCollider_ = nullptr;
    Rigidbody2D* rigidbody_ = nullptr;
    Rigidbody2D* otherRigidbody_ = nullptr;
    Vec2 relativeVelocity_;
    std::vector<ContactPoint2D> contacts_;
};

}  // namespace engine

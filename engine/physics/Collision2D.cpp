/*
 * Holds one side's view of a touch, built by Physics2D::Deliver once for each collider of the
 * pair. The rigidbodies are looked up at construction and then kept, so gameObject and transform
 * follow that stored answer.
 */
#include "engine/physics/Collision2D.h"

#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

Collision2D::Collision2D(Collider2D* collider, Collider2D* otherCollider, Vec2 relativeVelocity,
                         std::vector<ContactPoint2D> contacts)
    : collider_(collider),
      otherCollider_(otherCollider),
      rigidbody_(collider ? collider->attachedRigidbody() : nullptr),
      otherRigidbody_(otherCollider ? otherCollider->attachedRigidbody() : nullptr),
      relativeVelocity_(relativeVelocity),
      contacts_(std::move(contacts)) {}

// A collider on a child reports the object that carries the rigidbody, not the child; an empty
// collision gives nullptr.
GameObject* Collision2D::gameObject() const {
    if (rigidbody_) return rigidbody_->gameObject();
    return collider_ ? collider_->gameObject() : nullptr;
}

Transform* Collision2D::transform() const {
    GameObject* go = gameObject();
    return go ? go->transform() : nullptr;
}

ContactPoint2D Collision2D::GetContact(int index) const {
    // Checked as int before the cast, since -1 as size_t would become a huge index.
    if (index < 0 || index >= contactCount()) {
        Debug::LogError("Collision2D::GetContact: index " + std::to_string(index) + " is out of range (" +
                        std::to_string(contactCount()) + " contacts)");
        return {};
    }
    return contacts_[static_cast<size_t>(index)];
}

}  // namespace engine

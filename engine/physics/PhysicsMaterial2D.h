#pragma once
// Surface of a collider. When two colliders touch, Box2D mixes their values: friction is the
// geometric mean, bounciness the larger of the two.
namespace engine {

struct PhysicsMaterial2D {
    /// Coulomb friction, 0 (ice) and up; 0.4 by default.
    float friction = 0.4f;
    /// Restitution 0..1: 0 stops the normal speed at a contact, 1 keeps all of it. Contacts slower
    /// than 1 unit/s never bounce (Box2D's restitution threshold).
    float bounciness = 0.f;
};

}  // namespace engine

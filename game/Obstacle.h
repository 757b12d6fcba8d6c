#pragma once
// A block that slides back and forth along its own x axis and turns round at every contact.
//
// The object is a dynamic body (fixed rotation, no gravity, heavy) whose velocity is set in every
// fixed step to direction x speed, turned into world axes by the object's rotation: the same
// motion as moving it by direction x speed x dt each frame, but walls stop it, which they would
// not do for a kinematic body (Box2D makes no kinematic-static contacts). A level entry that turns
// the obstacle therefore makes it slide along that angle.
#include "engine/Component.h"
#include "engine/Math.h"

class Obstacle : public engine::Behaviour {
  public:
    /// Sliding speed in world units per second; set in the template.
    float speed = 0;
    /// Current direction in the obstacle's own axes: (1, 0, 0) when tagged "Obstacle_Right",
    /// (-1, 0, 0) when tagged "Obstacle_Left", (0, 0, 0) otherwise (it never moves).
    engine::Vec3 direction;

    /// Velocity in world axes the obstacle gets in the next fixed step.
    engine::Vec2 WorldVelocity() const;

    void Start() override;
    void FixedUpdate() override;
    /// Any contact turns it round; two contacts in one step turn it twice.
    void OnCollisionEnter2D(engine::Collision2D& collision) override;
};

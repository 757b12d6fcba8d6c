/*
 * Slides the block by rewriting its body's velocity in every fixed step from one local direction,
 * which Start picks by tag and each collision negates.
 */
#include "game/Obstacle.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody2D.h"

void Obstacle::Start() {
    if (CompareTag("Obstacle_Right")) {
        direction = {1, 0, 0};
    } else if (CompareTag("Obstacle_Left")) {
        direction = {-1, 0, 0};
    }
}

engine::Vec2 Obstacle::WorldVelocity() const {
    // Speed 2, direction (1, 0, 0) and a quarter turn about z give (0, 2).
    return (transform()->rotation() * (direction * speed)).xy();
}

void Obstacle::FixedUpdate() {
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetVelocity(WorldVelocity());
    } else {
        // Without a body (a template built for show) it still slides, but nothing stops it.
        transform()->Translate(transform()->rotation() * (direction * speed * engine::Time::deltaTime()));
    }
}

void Obstacle::OnCollisionEnter2D(engine::Collision2D&) {
    // The body gets the reversed velocity at the next FixedUpdate.
    direction = -direction;
}

/*
 * Scales velocity by 0.5 once per enter callback, keeping its direction; separate contacts
 * compound, so a speed of 8 becomes 4, then 2.
 */
#include "game/speedController.h"

#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

void speedController::OnCollisionEnter2D(engine::Collision2D& collision) {
    engine::GameObject* other = collision.gameObject();
    // Contacts with other tags leave the speed alone.
    if (!other || !other->CompareTag("Aimer")) return;
    // The carrier's own body: the one the contact reports, else the one on this object.
    engine::Rigidbody2D* body = collision.otherRigidbody();
    if (!body) body = GetComponent<engine::Rigidbody2D>();
    if (body) body->SetVelocity(body->velocity() * 0.5f);
}

void speedController::OnTriggerEnter2D(engine::Collider2D* other) {
    // A trigger reports no contact bodies, so only this object's own body can be slowed.
    if (!other || !other->gameObject()->CompareTag("Aimer")) return;
    if (auto* body = GetComponent<engine::Rigidbody2D>()) body->SetVelocity(body->velocity() * 0.5f);
}

#pragma once
// Halves the speed of the body it sits on whenever that body meets an object tagged "Aimer": a
// solid one it bounces off, or a pad, whose trigger it rolls over.
#include "engine/Component.h"

class speedController : public engine::Behaviour {
  public:
    void OnCollisionEnter2D(engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

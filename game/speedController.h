#pragma once
// Halves the speed of the body it sits on whenever that body hits an object tagged "Aimer".
#include "engine/Component.h"

class speedController : public engine::Behaviour {
  public:
    void OnCollisionEnter2D(engine::Collision2D& collision) override;
};

#pragma once
// A circle. Its radius grows with the larger of the object's x and y scales.
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
  public:
    /// Radius in the object's local units, 0.5 by default.
    float radius() const { return radius_; }
    void SetRadius(float radius);

  protected:
    void BuildShapes(const Affine2D& toBody, ShapeList& out) override;

  private:
    float radius_ = 0.5f;
};

}  // namespace engine

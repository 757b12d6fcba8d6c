#pragma once
// A rectangle centred on the object (plus offset), turned and scaled with it.
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    /// Width and height in the object's local units, (1, 1) by default.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);

  protected:
    void BuildShapes(const Affine2D& toBody, ShapeList& out) override;

  private:
    Vec2 size_{1, 1};
};

}  // namespace engine

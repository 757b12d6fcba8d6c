#pragma once
// Result of Physics2D::Raycast. Converts to false when nothing was hit.
#include "engine/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    /// World point where the ray meets the surface.
    Vec2 point;
    /// Unit surface normal at the point, facing the ray's origin.
    Vec2 normal;
    /// Distance from the origin to the point, in world units.
    float distance = 0;
    /// distance as a fraction of the cast distance.
    float fraction = 0;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine

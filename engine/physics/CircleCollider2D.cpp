/*
 * Turns a radius and an offset into a Box2D circle in the frame of its body, and adds no shape
 * when the scaled circle is too small or not finite.
 */
#include "engine/physics/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/Debug.h"

namespace engine {

namespace {
// Smaller circles are taken as a mistake (a zero scale, a missing radius).
constexpr float kMinRadius = 0.001f;
}  // namespace

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0) {
        Debug::LogError("CircleCollider2D on '" + name() + "': the radius must be 0 or more; ignored");
        return;
    }
    radius_ = radius;
    MarkDirty();
}

void CircleCollider2D::BuildShapes(const Affine2D& toBody, ShapeList& out) {
    // The circle stays a circle under uneven scale: radius 0.5 with scales 2 and 3 gives 1.5.
    const float r = radius_ * toBody.MaxAxisScale();
    const Vec2 c = toBody.Apply(offset());
    // The negated comparison also refuses a NaN radius.
    if (!(r >= kMinRadius) || !std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y)) {
        WarnOnce("the circle is too small (radius " + std::to_string(r) +
                 " after scaling); it collides with nothing");
        return;
    }
    ClearWarning();
    auto shape = std::make_unique<b2CircleShape>();
    shape->m_p = {c.x, c.y};
    shape->m_radius = r;
    out.push_back(std::move(shape));
}

}  // namespace engine

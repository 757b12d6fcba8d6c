#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/Debug.h"

namespace engine {

namespace {
// Box2D merges polygon corners closer than half its linear slop and asserts on what is left;
// refuse boxes near that size instead.
constexpr float kMinSide = 4 * b2_linearSlop;
}  // namespace

void BoxCollider2D::SetSize(Vec2 size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y)) {
        Debug::LogError("BoxCollider2D on '" + name() + "': the size must be finite; ignored");
        return;
    }
    size_ = {std::fabs(size.x), std::fabs(size.y)};
    MarkDirty();
}

void BoxCollider2D::BuildShapes(const Affine2D& toBody, ShapeList& out) {
    const Vec2 h = size_ * 0.5f, o = offset();
    const Vec2 corners[4] = {toBody.Apply({o.x - h.x, o.y - h.y}), toBody.Apply({o.x + h.x, o.y - h.y}),
                             toBody.Apply({o.x + h.x, o.y + h.y}), toBody.Apply({o.x - h.x, o.y + h.y})};
    const float width = Vec2::Distance(corners[0], corners[1]);
    const float height = Vec2::Distance(corners[1], corners[2]);
    // A sheared box can be long-sided yet flat: check the area too.
    const float area = std::fabs(toBody.Determinant()) * size_.x * size_.y;
    if (!(width >= kMinSide) || !(height >= kMinSide) || !(area >= kMinSide * kMinSide) ||
        !std::isfinite(width) || !std::isfinite(height)) {
        WarnOnce("the box is too small (" + std::to_string(width) + " x " + std::to_string(height) +
                 " after scaling); it collides with nothing");
        return;
    }
    ClearWarning();
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i) points[i] = {corners[i].x, corners[i].y};
    auto shape = std::make_unique<b2PolygonShape>();
    shape->Set(points, 4);  // takes the convex hull, so a mirrored order is fine
    out.push_back(std::move(shape));
}

}  // namespace engine

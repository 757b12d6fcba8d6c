/*
 * Converts points between world, viewport and screen pixels, reading the transform, the lens
 * fields and the Screen size afresh on each call. On the way out a world point is turned into
 * camera axes and divided by the half extents of the view at its depth; on the way back the same
 * half extents place the point and the transform carries it into the world. The screen functions
 * scale by the pixel size and hand over to the viewport ones. A Projection freezes all these
 * inputs, so it does not follow a camera that moves or a window that is resized afterwards.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"

namespace engine {

namespace {

// A zero size or field of view (a level record of zeros) must not divide by zero.
constexpr float kMinSize = 1e-4f;
constexpr float kMinDepth = 1e-4f;

}  // namespace

// The first match in the order of the tag search wins; tagged objects without an enabled Camera
// are passed over.
Camera* Camera::main() {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (Camera* c = go->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

// The screen's size: the open display's, else the one set for runs without one (540 x 960 unless
// --size says otherwise), which is also what pointer input and the UI use.
float Camera::pixelWidth() const {
    return static_cast<float>(Screen::width());
}

float Camera::pixelHeight() const {
    return static_cast<float>(Screen::height());
}

Vec3 Camera::WorldToCamera(Vec3 world) const {
    const Transform* t = transform();
    return t->rotation().Inverse() * (world - t->position());
}

Vec3 Camera::CameraToWorld(Vec3 local) const {
    const Transform* t = transform();
    return t->position() + t->rotation() * local;
}

// The upper clamp keeps the half angle below 90 degrees, where the tangent runs off to infinity.
// At 60 degrees and depth 10 the result is 10 * tan(30) = 5.77.
float Camera::HalfHeightAt(float depth) const {
    if (orthographic) return std::max(orthographicSize, kMinSize);
    float fov = std::clamp(fieldOfView, 0.01f, 179.f);
    return std::max(depth, kMinDepth) * std::tan(fov * 0.5f * kDeg2Rad);
}

Vec3 Camera::ViewportToCamera(float vx, float vy, float depth) const {
    float hh = HalfHeightAt(depth);
    return {(vx * 2 - 1) * hh * aspect(), (vy * 2 - 1) * hh, depth};
}

Camera::Projection Camera::projection() const {
    Projection p;
    const Transform* t = transform();
    p.inverseRotation = t->rotation().Inverse();
    p.position = t->position();
    p.orthographic = orthographic;
    p.halfHeight = std::max(orthographicSize, kMinSize);
    p.tanHalfFov = std::tan(std::clamp(fieldOfView, 0.01f, 179.f) * 0.5f * kDeg2Rad);
    p.width = pixelWidth();
    p.height = pixelHeight();
    p.aspect = p.height > 0 ? p.width / p.height : 1;
    return p;
}

// Only the divisor uses the clamped depth; z is returned as it is, so callers can still tell a
// point behind the camera by z <= 0.
Vec3 Camera::Projection::ToViewport(Vec3 world) const {
    Vec3 c = ToCamera(world);
    float hh = orthographic ? halfHeight : std::max(c.z, kMinDepth) * tanHalfFov;
    float hw = hh * aspect;
    return {(c.x / hw + 1) * 0.5f, (c.y / hh + 1) * 0.5f, c.z};
}

float Camera::Projection::PixelsPerUnitAt(float depth) const {
    float hh = orthographic ? halfHeight : std::max(depth, kMinDepth) * tanHalfFov;
    return height / (2 * hh);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    return projection().ToViewport(world);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    float w = pixelWidth(), h = pixelHeight();
    return {w > 0 ? s.x / w : 0, h > 0 ? s.y / h : 0, s.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    if (v.z != 0) return CameraToWorld(ViewportToCamera(v.x, v.y, v.z));
    // Depth 0: follow the view ray through the point to the world's z = 0 plane.
    Vec3 origin, dir;
    if (orthographic) {
        origin = CameraToWorld(ViewportToCamera(v.x, v.y, 0));
        dir = transform()->rotation() * Vec3{0, 0, 1};
    } else {
        origin = transform()->position();
        // Taken at depth 1 and not normalised: for an unrotated camera at z = -10, dir.z is 1 and
        // t below becomes 10.
        dir = CameraToWorld(ViewportToCamera(v.x, v.y, 1)) - origin;
    }
    if (std::fabs(dir.z) < 1e-6f) return origin;  // the ray never meets the plane
    float t = -origin.z / dir.z;
    return origin + dir * t;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

float Camera::WorldUnitsPerPixel() const {
    float h = pixelHeight();
    if (h <= 0) return 1;
    if (orthographic) return 2 * HalfHeightAt(0) / h;
    // In perspective the scale depends on depth, so it is measured where the view's centre meets
    // the plane.
    Vec3 centre = ViewportToWorldPoint({0.5f, 0.5f, 0});
    return 2 * HalfHeightAt(WorldToCamera(centre).z) / h;
}

Rect Camera::VisibleWorldRect() const {
    // All four corners are needed because a rotated camera can put any of them at an extreme.
    Vec3 corners[4] = {ViewportToWorldPoint({0, 0, 0}), ViewportToWorldPoint({1, 0, 0}),
                       ViewportToWorldPoint({0, 1, 0}), ViewportToWorldPoint({1, 1, 0})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine

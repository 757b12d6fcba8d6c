#pragma once
// A 2D affine map in the x-y plane (rotation, scale, shear, translation). Physics uses it to place
// a collider's local geometry into the frame of the Box2D body that carries it.
#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace engine {

struct Affine2D {
    // x' = a*x + c*y + tx,  y' = b*x + d*y + ty  (columns (a, b) and (c, d)).
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float Determinant() const { return a * d - b * c; }
    /// Length of the longest mapped axis: how far a circle's radius stretches.
    float MaxAxisScale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }

    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    /// A rigid pose: rotation by `radians` about the origin, then translation.
    static Affine2D Pose(Vec2 position, float radians) {
        float s = std::sin(radians), co = std::cos(radians);
        return {co, s, -s, co, position.x, position.y};
    }
    /// Inverse of a rigid pose (exact for poses only).
    Affine2D InverseRigid() const { return {a, c, b, d, -(a * tx + b * ty), -(c * tx + d * ty)}; }

    /// The x-y part of a 3D affine matrix (z is dropped).
    static Affine2D FromMatrix(const Mat4& m) {
        return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[3][0], m.m[3][1]};
    }

    bool NearlyEqual(const Affine2D& o, float eps = 1e-4f) const {
        auto near = [eps](float x, float y) { return std::fabs(x - y) <= eps * std::max(1.f, std::fabs(x)); };
        return near(a, o.a) && near(b, o.b) && near(c, o.c) && near(d, o.d) && near(tx, o.tx) &&
               near(ty, o.ty);
    }
};

}  // namespace engine

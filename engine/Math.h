/*
 * Supplies the value types for positions, rotations, affine transforms, colours and rectangles,
 * plus scalar helpers. Rotations are built from degrees as unit quaternions, and Mat4::TRS turns a
 * translation, quaternion and scale into a matrix. Both quaternion and matrix products apply their
 * right operand first, so a chain reads from the outermost transform to the innermost. The ==
 * operators compare exactly; Mathf::Approximately is the tolerant test for scalars.
 */
#pragma once
// Small vector and rotation types for a 2D game that keeps a z axis (a plane may be tilted and
// the camera may look at the z = 0 plane in perspective). Angles are in degrees at the API,
// rotations compose like the engine's transforms: Euler (x, y, z) is applied z first, then x, then y.
#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vec2 normalized() const {
        float m = magnitude();
        // A vector too short to give a reliable direction becomes zero, which avoids dividing by
        // zero. Callers must therefore expect a result of length 0 as well as 1.
        return m > 1e-6f ? Vec2{x / m, y / m} : Vec2{};
    }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
    // t is not clamped, unlike in Mathf::Lerp: with a = 0 and b = 10 on an axis, t = 1.5 gives 15.
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    /// Shortens the vector to maxLength when it is longer.
    static Vec2 ClampMagnitude(Vec2 v, float maxLength) {
        float m = v.magnitude();
        // The m > 0 test keeps a zero vector out of the division even when maxLength is negative.
        // For (3, 4) and maxLength 2, m is 5 and the factor 0.4 gives (1.2, 1.6).
        return m > maxLength && m > 0 ? v * (maxLength / m) : v;
    }
};
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vec2 can be passed wherever a Vec3 is expected and lands on the z = 0 plane.
    // The way back has to be asked for with xy().
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        float m = magnitude();
        return m > 1e-6f ? *this / m : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: x cross y gives +z, and swapping the operands flips the sign.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

// The vector part is (x, y, z) and the scalar part is w; the default value is the identity.
// Rotating and inverting both assume unit length, and nothing here renormalizes after a product,
// so long chains of products slowly gather rounding error.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }

    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.normalized();
        // A quaternion stores half the angle because rotating multiplies by it on both sides. 90
        // degrees about z gives h = 45 degrees and so (0, 0, 0.7071, 0.7071).
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    /// Rotation by z, then x, then y degrees (the engine's Euler order).
    static Quat Euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, so z stands last. Reordering the factors would break
        // the round trip through eulerAngles.
        return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
    }
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }

    constexpr Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        // v' = q v q^-1, expanded.
        Vec3 u{x, y, z};
        // With the 90 degree z rotation and v = (1, 0, 0), t is (0, 1.4142, 0). Then t * w adds
        // (0, 1, 0) and the last cross product adds (-1, 0, 0), which leaves (0, 1, 0).
        Vec3 t = Vec3::Cross(u, v) * 2.f;
        return v + t * w + Vec3::Cross(u, t);
    }
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
    // Compares components, not rotations: q and -q turn a vector the same way but are unequal
    // here.
    constexpr bool operator==(const Quat&) const = default;

    /// Euler angles in [0, 360) in the engine's order (z, then x, then y).
    Vec3 eulerAngles() const {
        // Rotation matrix elements needed for the Y*X*Z decomposition.
        float m12 = 2 * (y * z - w * x);  // row 1, col 2
        // Rounding can push the sine slightly past 1, where asin would return NaN.
        float sx = std::clamp(-m12, -1.f, 1.f);
        float ax, ay, az;
        // The limit corresponds to an x angle of about 89.2 degrees. Beyond it the atan2 arguments
        // below shrink towards zero and the separate y and z angles become unreliable.
        if (std::fabs(sx) < 0.9999f) {
            ax = std::asin(sx);
            ay = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
            az = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
        } else {
            // Gimbal lock: fold everything into y.
            ax = sx > 0 ? kPi / 2 : -kPi / 2;
            // At x = 90 or -90 degrees, y and z turn about the same line, so only their
            // combination can be recovered. Euler(90, 30, 10) reads back as (90, 20, 0), the same
            // rotation.
            ay = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
            az = 0;
        }
        // fmod keeps the sign, so -90 becomes 270. A tiny negative such as -0.0001 would become
        // 359.9999; the last test turns that into 0, so rounding noise around zero does not show
        // up as almost a full turn.
        auto wrap = [](float deg) {
            float r = std::fmod(deg, 360.f);
            if (r < 0) r += 360.f;
            if (r >= 359.9995f) r = 0;
            return r;
        };
        return {wrap(ax * kRad2Deg), wrap(ay * kRad2Deg), wrap(az * kRad2Deg)};
    }
};

/// Column-major 4x4 matrix for affine transforms: m[col][row].
struct Mat4 {
    // Each inner group is a column, so the translation sits in m[3] and the default is the
    // identity.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 TRS(Vec3 t, Quat r, Vec3 s) {
        Mat4 out;
        // Each column is the image of one axis, scaled and then rotated. A point is therefore
        // scaled first, rotated next and translated last.
        Vec3 cx = r * Vec3{1, 0, 0} * s.x, cy = r * Vec3{0, 1, 0} * s.y, cz = r * Vec3{0, 0, 1} * s.z;
        out.m[0][0] = cx.x;
        out.m[0][1] = cx.y;
        out.m[0][2] = cx.z;
        out.m[0][3] = 0;
        out.m[1][0] = cy.x;
        out.m[1][1] = cy.y;
        out.m[1][2] = cy.z;
        out.m[1][3] = 0;
        out.m[2][0] = cz.x;
        out.m[2][1] = cz.y;
        out.m[2][2] = cz.z;
        out.m[2][3] = 0;
        out.m[3][0] = t.x;
        out.m[3][1] = t.y;
        out.m[3][2] = t.z;
        out.m[3][3] = 1;
        return out;
    }
    // The product applies b first, then this matrix, so a parent's matrix goes on the left of a
    // child's.
    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k][row] * b.m[c][k];
                r.m[c][row] = s;
            }
        return r;
    }
    // Treats the point as having w = 1 and ignores the bottom row, so there is no perspective
    // divide.
    Vec3 MultiplyPoint(Vec3 p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
    }
    // Leaves out the translation column, as suits directions and offsets. Scale still applies, so
    // a unit vector may not stay one.
    Vec3 MultiplyVector(Vec3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
    /// Inverse of an affine matrix. A singular one (a zero scale) gives a matrix that maps
    /// everything to the origin instead of dividing by zero.
    Mat4 InverseAffine() const {
        float a = m[0][0], b = m[1][0], c = m[2][0];
        float d = m[0][1], e = m[1][1], f = m[2][1];
        float g = m[0][2], h = m[1][2], i = m[2][2];
        float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        Mat4 r;
        // The limit is absolute: a uniform scale of 1e-5 has a determinant of about 1e-15 and
        // already counts as singular.
        if (std::fabs(det) < 1e-12f) {
            for (auto& col : r.m)
                for (float& v : col) v = 0;
            r.m[3][3] = 1;
            return r;
        }
        float inv = 1.f / det;
        // The transposed cofactors divided by the determinant, which is the inverse of the upper
        // 3x3 part.
        float n[3][3] = {{(e * i - f * h) * inv, (c * h - b * i) * inv, (b * f - c * e) * inv},
                         {(f * g - d * i) * inv, (a * i - c * g) * inv, (c * d - a * f) * inv},
                         {(d * h - e * g) * inv, (b * g - a * h) * inv, (a * e - b * d) * inv}};
        // n is row-major [row][col]
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) r.m[col][row] = n[row][col];
        Vec3 t{m[3][0], m[3][1], m[3][2]};
        // Undoing p' = A p + t takes the inverse of A times p', minus the inverse of A times t.
        // With scale 2 and translation 4 on x, 1 maps to 6; the inverse holds 0.5 and -2, and 6 *
        // 0.5 - 2 gives 1 again.
        for (int row = 0; row < 3; ++row)
            r.m[3][row] = -(n[row][0] * t.x + n[row][1] * t.y + n[row][2] * t.z);
        r.m[0][3] = r.m[1][3] = r.m[2][3] = 0;
        r.m[3][3] = 1;
        return r;
    }
};

// Opaque white by default. Channels are not clamped, neither here nor in Lerp.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color Lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool Contains(Vec2 p) const {
        // The low edges are inside and the high edges outside, so a point on the border of two
        // adjoining rectangles belongs to just one. A zero or negative size contains nothing.
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

namespace Mathf {
inline float Clamp(float v, float lo, float hi) {
    // Requires lo <= hi; std::clamp is undefined otherwise.
    return std::clamp(v, lo, hi);
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline bool Approximately(float a, float b) {
    // The tolerance is 1e-5 for values up to 1 and grows with the larger magnitude beyond that:
    // near 1000 it is 0.01.
    return std::fabs(a - b) < 1e-5f * std::max({1.f, std::fabs(a), std::fabs(b)});
}
}  // namespace Mathf

}  // namespace engine

/*
 * Supplies small value-type arithmetic: the operators return a new vector and leave their operands
 * alone, so they can be chained.
 */
#pragma once
// Plain 2D vector for shape maths. Coordinates in painters are pixels, centred on the image, y up.
#include <cmath>

namespace assetgen {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xv, float yv) : x(xv), y(yv) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr Vec2 operator/(float k) const { return {x / k, y / k}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }

    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies counter-clockwise from this vector with y up: (1, 0) with (0, 1) gives
    // 1.
    constexpr float Cross(Vec2 o) const { return x * o.y - y * o.x; }
    // Positive angles turn counter-clockwise with y up: (1, 0) turned by half pi gives (0, 1).
    Vec2 Rotated(float radians) const {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    constexpr Vec2 Abs() const { return {x < 0 ? -x : x, y < 0 ? -y : y}; }
};

}  // namespace assetgen

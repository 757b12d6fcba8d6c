#pragma once
// Signed distance functions (negative inside, in pixels) and the helpers that turn them into
// anti-aliased coverage and glow. Every sprite is painted from these, so edges are smooth at any size.
#include <vector>

#include "Vec2.h"

namespace assetgen::sdf {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v);
float Smoothstep(float edge0, float edge1, float x);
/// Coverage of a sample of footprint `px` pixels by the inside of a distance field: a one-pixel ramp.
float Cover(float d, float px);
/// Soft light falloff outside a shape: 1 at the edge, about 0.37 at `radius`, with a longer tail.
float Glow(float d, float radius);
/// Exponential falloff that is exactly 0 at `reach`, so halos never get cut at an image border.
float Halo(float d, float radius, float reach);

float Circle(Vec2 p, Vec2 c, float r);
float Ellipse(Vec2 p, Vec2 c, Vec2 radii);
/// Rounded box: `half` is the half size including the rounding.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius);
float Segment(Vec2 p, Vec2 a, Vec2 b);
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r);
/// Exact signed distance to a simple polygon.
float Polygon(Vec2 p, const std::vector<Vec2>& pts);
std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rotation);
std::vector<Vec2> RegularPoints(Vec2 c, float r, int sides, float rotation);
/// Stroke of a circular arc from angle a0 sweeping `sweep` radians counter-clockwise, round caps.
float Arc(Vec2 p, Vec2 c, float r, float a0, float sweep, float halfWidth);

inline float Union(float a, float b) {
    return a < b ? a : b;
}
inline float Intersect(float a, float b) {
    return a > b ? a : b;
}
inline float Subtract(float a, float b) {
    return a > -b ? a : -b;
}
float SmoothUnion(float a, float b, float k);

}  // namespace assetgen::sdf

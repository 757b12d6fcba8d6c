/*
 * Signed distance functions and the helpers that turn distances into alpha. Shapes return a
 * negative value inside, zero on the edge and a positive value outside, in the units of the points
 * passed in. That shared convention lets callers grow a shape by subtracting from its distance,
 * merge shapes, and hand the result to Cover for a crisp edge or to Halo for light around it.
 */
#include "Sdf.h"

#include <algorithm>
#include <cmath>

namespace assetgen::sdf {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The edges must differ, as their difference is the divisor. They may be given in descending order
// to get a falling ramp: edges 19 and 3 give 0 at 19, 0.5 at 11 and 1 at 3.
float Smoothstep(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// The edge is a ramp one `px` wide, centred on d = 0 where coverage is one half.
float Cover(float d, float px) {
    return Clamp01(0.5f - d / px);
}

// Never quite reaches zero: at d = radius it is still about 0.30.
float Glow(float d, float radius) {
    if (d <= 0.0f) return 1.0f;
    const float t = d / radius;
    return 0.6f * std::exp(-t * t) + 0.4f * std::exp(-t * 1.6f);
}

float Halo(float d, float radius, float reach) {
    if (d <= 0.0f) return 1.0f;
    if (d >= reach) return 0.0f;
    // Fades over the last 45% of the reach, so the cut-off at `reach` leaves no visible step.
    const float fade = 1.0f - Smoothstep(reach * 0.55f, reach, d);
    return Glow(d, radius) * fade;
}

float Circle(Vec2 p, Vec2 c, float r) {
    return (p - c).Length() - r;
}

float Ellipse(Vec2 p, Vec2 c, Vec2 radii) {
    // First-order approximation, good to a fraction of a pixel for gentle ellipses.
    const Vec2 q = p - c;
    const float k0 = Vec2(q.x / radii.x, q.y / radii.y).Length();
    const float k1 = Vec2(q.x / (radii.x * radii.x), q.y / (radii.y * radii.y)).Length();
    // At the centre k1 is zero and cannot be a divisor.
    if (k1 <= 1e-6f) return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1.0f) / k1;
}

// `half` includes the rounding, so a larger `radius` does not enlarge the box.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
    const Vec2 q = (p - c).Abs() - half + Vec2(radius, radius);
    const Vec2 outside(std::max(q.x, 0.0f), std::max(q.y, 0.0f));
    return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    const float len2 = ba.Dot(ba);
    // A segment of zero length is treated as the point `a`.
    const float h = len2 > 0.0f ? Clamp01(pa.Dot(ba) / len2) : 0.0f;
    return (pa - ba * h).Length();
}

float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    return Segment(p, a, b) - r;
}

// Neighbouring points must differ, since the squared edge length is a divisor; winding order does
// not matter.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    if (v.size() < 3) return 1e9f;
    float d = (p - v[0]).Dot(p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * Clamp01(w.Dot(e) / e.Dot(e));
        d = std::min(d, b.Dot(b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // Each edge crossed on one side of p flips the sign. The half-open height test counts a
        // shared corner once.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rotation) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn points the first tip straight up when rotation is zero.
        const float ang = rotation + kPi * 0.5f + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outer : inner;
        pts.push_back(c + Vec2(std::cos(ang), std::sin(ang)) * r);
    }
    return pts;
}

std::vector<Vec2> RegularPoints(Vec2 c, float r, int sides, float rotation) {
    std::vector<Vec2> pts;
    for (int i = 0; i < sides; ++i) {
        const float ang = rotation + static_cast<float>(i) * 2.0f * kPi / static_cast<float>(sides);
        pts.push_back(c + Vec2(std::cos(ang), std::sin(ang)) * r);
    }
    return pts;
}

float Arc(Vec2 p, Vec2 c, float r, float a0, float sweep, float halfWidth) {
    const Vec2 q = p - c;
    float t = std::atan2(q.y, q.x) - a0;
    // Wraps the angle into one turn from a0, so negative start angles work.
    t -= std::floor(t / (2.0f * kPi)) * 2.0f * kPi;
    if (t <= sweep) return std::fabs(q.Length() - r) - halfWidth;
    const Vec2 e0 = c + Vec2(std::cos(a0), std::sin(a0)) * r;
    const Vec2 e1 = c + Vec2(std::cos(a0 + sweep), std::sin(a0 + sweep)) * r;
    // Past the sweep, the distance to the nearer end gives round caps.
    return std::min((p - e0).Length(), (p - e1).Length()) - halfWidth;
}

// Equals the plain minimum once a and b differ by k or more; where they are equal it dips k / 4
// lower, filling the joint. `k` must not be zero.
float SmoothUnion(float a, float b, float k) {
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return b + (a - b) * h - k * h * (1.0f - h);
}

}  // namespace assetgen::sdf

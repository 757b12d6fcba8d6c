/*
 * Simulates colour-vision deficiencies and measures how far apart two colours look. Both jobs
 * first decode sRGB channels to linear light: Simulate then multiplies by a 3x3 matrix and encodes
 * the result again, while DeltaE and Lightness go on through XYZ to Lab. There is no shared state,
 * so calls can come in any order.
 */
#include "engine/render/ColourVision.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using Matrix = std::array<float, 9>;

// Machado et al. 2009, severity 1.0, rows give linear R, G, B.
constexpr Matrix kProtanopia = {0.152286f, 1.052583f,  -0.204868f, 0.114503f, 0.786281f,
                                0.099216f, -0.003882f, -0.048116f, 1.051998f};
constexpr Matrix kDeuteranopia = {0.367322f, 0.860646f,  -0.227968f, 0.280085f, 0.672501f,
                                  0.047413f, -0.011820f, 0.042940f,  0.968881f};
constexpr Matrix kTritanopia = {1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f,
                                0.147602f, 0.004733f,  0.691367f,  0.303900f};

// Dark values take the straight segment of the sRGB curve, the rest the power curve: 0.5 decodes
// to about 0.214.
float ToLinear(float v) {
    v = std::clamp(v, 0.f, 1.f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The clamp matters after Simulate, whose matrices have negative entries: pure green under
// protanopia gives red 1.053 and blue -0.048, which become 1 and 0.
float ToSrgb(float v) {
    v = std::clamp(v, 0.f, 1.f);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

struct Lab {
    float l, a, b;
};

Lab ToLab(Color c) {
    float r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    // Linear sRGB to XYZ (D65), normalised by the white point.
    float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    // The straight piece replaces the cube root near zero, where that is too steep. Black gives
    // 16/116 on all three axes, hence l = 0 and a = b = 0.
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
    float fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

}  // namespace

const char* ColourVision::Name(ColourDeficiency d) {
    switch (d) {
        case ColourDeficiency::Protanopia:
            return "protanopia";
        case ColourDeficiency::Deuteranopia:
            return "deuteranopia";
        case ColourDeficiency::Tritanopia:
            return "tritanopia";
        default:
            return "normal";
    }
}

Color ColourVision::Simulate(Color c, ColourDeficiency d) {
    const Matrix* m = d == ColourDeficiency::Protanopia     ? &kProtanopia
                      : d == ColourDeficiency::Deuteranopia ? &kDeuteranopia
                      : d == ColourDeficiency::Tritanopia   ? &kTritanopia
                                                            : nullptr;
    // No matrix means no round trip, so the colour comes back exactly, without clamping.
    if (!m) return c;
    float r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
    const Matrix& k = *m;
    return {ToSrgb(k[0] * r + k[1] * g + k[2] * b), ToSrgb(k[3] * r + k[4] * g + k[5] * b),
            ToSrgb(k[6] * r + k[7] * g + k[8] * b), c.a};
}

float ColourVision::DeltaE(Color a, Color b) {
    Lab p = ToLab(a), q = ToLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

float ColourVision::Lightness(Color c) {
    return ToLab(c).l;
}

}  // namespace engine

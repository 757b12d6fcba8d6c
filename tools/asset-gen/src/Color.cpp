/*
 * Converts and combines straight-alpha colours. The two compositing functions weight colour by
 * alpha, add, and divide by the resulting alpha, returning transparent black when that is zero.
 */
#include "Color.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Color Color::Hex(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

Color Color::Hsv(float h, float s, float v, float alpha) {
    // Wraps the hue, negative values included: -0.25 becomes 0.75.
    h = h - std::floor(h);
    const float k[3] = {5.0f, 3.0f, 1.0f};
    float out[3];
    for (int i = 0; i < 3; ++i) {
        // Each channel is the same trapezoid, shifted by k. For h = 1/3, n is 1, 5 and 3; the
        // clamp gives 1, 0 and 1, so at full saturation only green remains.
        const float n = std::fmod(k[i] + h * 6.0f, 6.0f);
        out[i] = v - v * s * std::clamp(std::min(n, 4.0f - n), 0.0f, 1.0f);
    }
    return {out[0], out[1], out[2], alpha};
}

Color Mix(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Color Over(Color top, Color bottom) {
    const float a = top.a + bottom.a * (1.0f - top.a);
    if (a <= 0.0f) return {};
    const float kb = bottom.a * (1.0f - top.a);
    return {(top.r * top.a + bottom.r * kb) / a, (top.g * top.a + bottom.g * kb) / a,
            (top.b * top.a + bottom.b * kb) / a, a};
}

Color AddLight(Color base, Color light) {
    // Premultiplied add: the light's energy lands on top of whatever is there.
    const float a = std::min(1.0f, light.a + base.a * (1.0f - light.a));
    if (a <= 0.0f) return {};
    const float r = base.r * base.a + light.r * light.a;
    const float g = base.g * base.a + light.g * light.a;
    const float b = base.b * base.a + light.b * light.a;
    // Light on an opaque base can exceed full scale: 0.8 + 0.5 is cut to 1.
    return {std::min(1.0f, r / a), std::min(1.0f, g / a), std::min(1.0f, b / a), a};
}

}  // namespace assetgen

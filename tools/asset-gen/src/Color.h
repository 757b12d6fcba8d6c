#pragma once
// Straight-alpha colour with float channels in 0..1 (sRGB values; the art is authored in that space).
#include <cstdint>

namespace assetgen {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    static Color Hex(uint32_t rgb, float alpha = 1.0f);
    /// h in turns (0..1, wraps), s and v in 0..1.
    static Color Hsv(float h, float s, float v, float alpha = 1.0f);
    static Color Gray(float v, float alpha = 1.0f) { return {v, v, v, alpha}; }

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color Faded(float k) const { return {r, g, b, a * k}; }
    Color Scaled(float k) const { return {r * k, g * k, b * k, a}; }
};

/// Linear blend of every channel.
Color Mix(Color from, Color to, float t);
/// Straight-alpha "top over bottom".
Color Over(Color top, Color bottom);
/// Emissive light added on top: brightens colour and raises alpha as a light would on glass.
Color AddLight(Color base, Color light);

}  // namespace assetgen

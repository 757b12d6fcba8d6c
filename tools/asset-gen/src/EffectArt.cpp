/*
 * Computes four textures from formulas and adds each finished canvas to the sprite set. Every
 * painter derives its colour from the sample position alone, measured in pixels from the canvas
 * centre. Three of them keep their shape in alpha over plain white, while the backdrop is opaque
 * and mixes its own colours.
 */
#include "EffectArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {

SpriteInfo Effect(const std::string& name, const std::string& kind) {
    SpriteInfo info;
    info.name = name;
    info.kind = kind;
    info.ppu = 1;
    return info;
}

Canvas GlowDot() {
    Canvas c(64, 64);
    c.Paint(
        [](Vec2 p, float) {
            const float r = p.Length() / 31.5f;
            // The Gaussian is still about 0.007 at r = 1, so the smoothstep fades the last 30% of
            // the radius to exactly zero and leaves no visible rim.
            const float a =
                r >= 1.0f ? 0.0f : std::exp(-r * r * 5.0f) * (1.0f - sdf::Smoothstep(0.7f, 1.0f, r));
            return Color::Gray(1.0f, a);
        },
        2);
    return c;
}

Canvas Spark() {
    Canvas c(32, 32);
    c.Paint(
        [](Vec2 p, float px) {
            const Vec2 q = p.Abs();
            // Zero where the two roots sum to sqrt(12): 12 px out on an axis but only (3, 3) on
            // the diagonal, which gives four thin points. It is not a true distance; 3.2 rescales
            // it for Cover and Halo.
            const float d = (std::sqrt(q.x) + std::sqrt(q.y) - std::sqrt(12.0f)) * 3.2f;
            const float core = sdf::Circle(p, {}, 2.0f);
            const float a = sdf::Cover(d, px) * 0.9f + 0.45f * sdf::Halo(std::min(d, core), 1.6f, 4.0f) +
                            0.1f * sdf::Cover(core, px);
            // The three terms total 1.45 at the centre, hence the cap.
            return Color::Gray(1.0f, std::min(1.0f, a));
        },
        4);
    return c;
}

Canvas Ring() {
    Canvas c(128, 128);
    c.Paint(
        [](Vec2 p, float px) {
            // Folding the distance around radius 56 gives a line from 53.5 to 58.5 px.
            const float d = std::fabs(p.Length() - 56.0f) - 2.5f;
            const float a = sdf::Cover(d, px) + 0.5f * sdf::Halo(d, 2.0f, 7.0f);
            return Color::Gray(1.0f, std::min(1.0f, a));
        },
        3);
    return c;
}

Canvas Backdrop() {
    Canvas c(270, 480);
    const Color deep = Color::Hex(palette::kNight);
    const Color navy = Color::Hex(0x141A44);
    const Color plum = Color::Hex(0x2A1446);
    c.Paint(
        [&](Vec2 p, float) {
            // A cool navy glow high up, a plum warmth low down, darkening to the corners.
            const Vec2 n(p.x / 135.0f, p.y / 240.0f);
            const float upper = std::exp(-((n - Vec2(0.0f, 0.35f)).Length() * 1.6f));
            const float lower = std::exp(-((n - Vec2(0.1f, -0.75f)).Length() * 1.9f));
            Color col = Mix(deep, navy, upper * 0.85f);
            col = Mix(col, plum, lower * 0.7f);
            // Brightness falls from full at 0.5 to 0.55 at 1.5; a corner lies at about 1.49.
            const float vignette = 1.0f - 0.45f * sdf::Smoothstep(0.5f, 1.5f, Vec2(n.x * 1.1f, n.y).Length());
            col = col.Scaled(vignette);
            // A whisper of fixed-seed dither keeps the gradient from banding when stretched.
            uint32_t h = static_cast<uint32_t>(static_cast<int>(p.x + 200.0f)) * 73856093u ^
                         static_cast<uint32_t>(static_cast<int>(p.y + 300.0f)) * 19349663u;
            h = (h ^ (h >> 13)) * 1274126177u;
            // The hash's top byte becomes an offset of at most half an 8-bit step either way.
            const float noise = (static_cast<float>(h >> 24) / 255.0f - 0.5f) / 255.0f;
            return Color{col.r + noise, col.g + noise, col.b + noise, 1.0f};
        },
        1);
    return c;
}

}  // namespace

void AddEffectArt(SpriteSet& set) {
    set.Add(Effect("Glow", "fx"), GlowDot());
    set.Add(Effect("Spark", "fx"), Spark());
    set.Add(Effect("Ring", "fx"), Ring());
    set.Add(Effect("Backdrop", "backdrop"), Backdrop());
}

}  // namespace assetgen

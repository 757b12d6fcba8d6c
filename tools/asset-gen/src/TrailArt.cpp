#include "TrailArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {

constexpr int kStripW = 128;
constexpr int kStripH = 16;
constexpr int kIcon = 160;

// Texture of a trail: u runs along the trail (0 at the ball), v across it (0..1, 0.5 on the axis).
// The renderer multiplies it by the colour gradient, so most textures are light and leave the hue to it.
using Texture = std::function<Color(float u, float v)>;

struct TrailStyle {
    const char* name;
    std::array<int, 4> start;
    std::array<int, 4> end;
    Texture texture;
};

// Across-profile that is exactly transparent at both long edges of the strip.
float Profile(float v, float core, float body) {
    const float t = std::fabs(v - 0.5f) * 2.0f;
    const float window = 1.0f - sdf::Smoothstep(0.72f, 1.0f, t);
    const float c = std::exp(-(t / core) * (t / core));
    const float b = std::pow(std::max(0.0f, 1.0f - t * t), 1.5f);
    return std::min(1.0f, (c + body * b)) * window;
}

// Wrapped distance along u, so patterns repeat seamlessly when a renderer tiles the strip.
float WrapU(float du) {
    return du - std::round(du);
}

struct Fleck {
    float u, v, size;
};

std::vector<Fleck> Flecks(uint32_t seed, int count) {
    std::vector<Fleck> out;
    uint32_t s = seed;
    auto next = [&]() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float u = next();
        const float v = 0.5f + (next() - 0.5f) * 0.55f;
        out.push_back({u, v, 0.6f + 0.4f * next()});
    }
    return out;
}

// Distance-like value of a four-point sparkle at (du, dv) measured in strip pixels.
float Sparkle(float dx, float dy, float r) {
    const float ax = std::fabs(dx);
    const float ay = std::fabs(dy);
    return (std::sqrt(ax) + std::sqrt(ay) - std::sqrt(r)) * 2.5f;
}

std::vector<TrailStyle> Styles() {
    std::vector<TrailStyle> s;
    // 1: cyan comet, a clean hot core.
    s.push_back(
        {"Trail1_Free", {90, 240, 255, 255}, {30, 90, 255, 0}, [](float, float v) {
             const float a = Profile(v, 0.28f, 0.45f);
             const float t = std::fabs(v - 0.5f) * 2.0f;
             return Mix(Color::Gray(1.0f), Color::Hex(0xBFF6FF), sdf::Smoothstep(0.1f, 0.6f, t)).WithAlpha(a);
         }});
    // 2: fire, flickering tongues around a yellow-white core.
    s.push_back({"Trail2_100", {255, 214, 90, 255}, {255, 40, 0, 0}, [](float u, float v) {
                     const float flick = 0.78f + 0.14f * std::sin(u * 2.0f * sdf::kPi * 7.0f) +
                                         0.08f * std::sin(u * 2.0f * sdf::kPi * 17.0f + 1.3f);
                     const float t = std::fabs(v - 0.5f) * 2.0f / flick;
                     const float a =
                         Profile(0.5f + t * 0.5f, 0.35f, 0.5f) * (1.0f - sdf::Smoothstep(0.85f, 1.0f, t));
                     return Mix(Color::Hex(0xFFFBE0), Color::Hex(0xFFB060), sdf::Smoothstep(0.15f, 0.8f, t))
                         .WithAlpha(a);
                 }});
    // 3: synthwave double line, two rails of light around a soft core.
    s.push_back({"Trail3_200", {255, 70, 220, 255}, {110, 60, 255, 0}, [](float, float v) {
                     const float t = std::fabs(v - 0.5f) * 2.0f;
                     const float rails = std::exp(-std::pow((t - 0.5f) / 0.12f, 2.0f));
                     const float a = std::min(1.0f, rails + 0.35f * Profile(v, 0.3f, 0.0f)) *
                                     (1.0f - sdf::Smoothstep(0.75f, 1.0f, t));
                     return Color::Gray(1.0f, a);
                 }});
    // 4: electric purple, a zigzag bolt over a faint charged core.
    s.push_back({"Trail4_300", {215, 140, 255, 255}, {90, 40, 255, 0}, [](float u, float v) {
                     const float saw = std::fabs(std::fmod(u * 9.0f, 1.0f) * 2.0f - 1.0f) * 2.0f - 1.0f;
                     const float jitter = 0.35f * std::sin(u * 2.0f * sdf::kPi * 23.0f);
                     const float centre = 0.5f + 0.27f * (saw * 0.8f + jitter * 0.2f);
                     const float d = std::fabs(v - centre) * kStripH;
                     const float bolt = sdf::Cover(d - 0.9f, 1.0f) + 0.5f * sdf::Halo(d - 0.9f, 1.6f, 4.0f);
                     const float a = std::min(1.0f, bolt + 0.3f * Profile(v, 0.4f, 0.2f));
                     const float t = std::fabs(v - 0.5f) * 2.0f;
                     return Color::Gray(1.0f, a * (1.0f - sdf::Smoothstep(0.85f, 1.0f, t)));
                 }});
    // 5: lime pulse, beads of light in a row.
    s.push_back({"Trail5_500", {175, 255, 60, 255}, {0, 255, 180, 0}, [](float u, float v) {
                     const float du = WrapU(u * 8.0f) * (kStripW / 8.0f);
                     const float dv = (v - 0.5f) * kStripH;
                     const float bead = sdf::Box({du, dv}, {}, {4.5f, 4.0f}, 4.0f);
                     const float a =
                         std::min(1.0f, sdf::Cover(bead, 1.0f) * 0.95f + 0.45f * sdf::Halo(bead, 2.0f, 4.5f) +
                                            0.25f * Profile(v, 0.25f, 0.0f));
                     const float t = std::fabs(v - 0.5f) * 2.0f;
                     return Color::Gray(1.0f, a * (1.0f - sdf::Smoothstep(0.8f, 1.0f, t)));
                 }});
    // 6: frost, an icy core strewn with crystals.
    s.push_back({"Trail6_750", {225, 250, 255, 255}, {80, 160, 255, 0}, [](float u, float v) {
                     static const std::vector<Fleck> flecks = Flecks(0x1CEu, 9);
                     float a = 0.7f * Profile(v, 0.22f, 0.35f);
                     for (const Fleck& f : flecks) {
                         const float dx = WrapU(u - f.u) * kStripW;
                         const float dy = (v - f.v) * kStripH;
                         const float d = Sparkle(dx, dy, 6.5f * f.size);
                         a += sdf::Cover(d, 1.0f) * 0.9f + 0.3f * sdf::Halo(d, 1.5f, 4.0f);
                     }
                     const float t = std::fabs(v - 0.5f) * 2.0f;
                     return Mix(Color::Gray(1.0f), Color::Hex(palette::kIce), t)
                         .WithAlpha(std::min(1.0f, a) * (1.0f - sdf::Smoothstep(0.82f, 1.0f, t)));
                 }});
    // 7: gold sparkle, glittering points in a warm glow.
    s.push_back({"Trail7_1000", {255, 232, 130, 255}, {255, 130, 20, 0}, [](float u, float v) {
                     static const std::vector<Fleck> flecks = Flecks(0x601Du, 18);
                     float a = 0.55f * Profile(v, 0.3f, 0.4f);
                     for (const Fleck& f : flecks) {
                         const float dx = WrapU(u - f.u) * kStripW;
                         const float dy = (v - f.v) * kStripH;
                         const float r = std::sqrt(dx * dx + dy * dy);
                         a += 0.9f * std::exp(-r * r / (1.4f * f.size)) + 0.25f * std::exp(-r / 2.0f);
                     }
                     const float t = std::fabs(v - 0.5f) * 2.0f;
                     return Mix(Color::Gray(1.0f), Color::Hex(0xFFF0B0), t)
                         .WithAlpha(std::min(1.0f, a) * (1.0f - sdf::Smoothstep(0.82f, 1.0f, t)));
                 }});
    // 8: rainbow, bands of every hue across the width.
    s.push_back({"Trail8_1500", {255, 255, 255, 255}, {255, 255, 255, 0}, [](float, float v) {
                     const float t = std::fabs(v - 0.5f) * 2.0f;
                     const float a = (1.0f - sdf::Smoothstep(0.78f, 1.0f, t)) * 0.95f;
                     const float h = 0.86f * sdf::Clamp01((v - 0.22f) / 0.56f);
                     Color c = Color::Hsv(h, 0.8f, 1.0f);
                     return Mix(c, Color::Gray(1.0f), 0.15f).WithAlpha(a);
                 }});
    return s;
}

// Every texture is multiplied by this, so the long edges of the strip are always fully transparent.
float EdgeWindow(float v) {
    return 1.0f - sdf::Smoothstep(0.62f, 0.92f, std::fabs(v - 0.5f) * 2.0f);
}

Color Sample(const TrailStyle& style, float u, float v) {
    return style.texture(u, v).Faded(EdgeWindow(v));
}

Color ToColor(const std::array<int, 4>& c) {
    return {static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
            static_cast<float>(c[2]) / 255.0f, static_cast<float>(c[3]) / 255.0f};
}

Color Modulate(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Canvas Strip(const TrailStyle& style) {
    Canvas c(kStripW, kStripH);
    c.Paint(
        [&](Vec2 p, float) {
            const float u = (p.x + kStripW * 0.5f) / kStripW;
            const float v = (kStripH * 0.5f - p.y) / kStripH;
            return Sample(style, u, v);
        },
        3);
    return c;
}

// Nearest point of the icon's path to one paint sample: distance, position along it (0 tail, 1 head)
// and which side the sample lies on.
struct PathHit {
    float dist;
    float t;
    float side;
};

// A short swept trail ending in a glowing ball on a dark swatch, as the store shows it. Every icon
// uses the same path and samples are painted in a fixed order, so the path search of the first icon
// is kept in `hits` and read back by the others.
Canvas Icon(const TrailStyle& style, std::vector<PathHit>& hits) {
    Canvas c(kIcon, kIcon);
    const Color start = ToColor(style.start);
    const Color end = ToColor(style.end);
    const Color edge = Mix(start.WithAlpha(1.0f), Color::Gray(1.0f), 0.1f);
    const float half = kIcon * 0.5f;
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = sdf::Box(p, {}, {half - 6.0f, half - 6.0f}, 30.0f);
            const Color fill = Color::Hex(palette::kInk, 0.92f);
            Color col = fill.WithAlpha(sdf::Cover(d, px) * fill.a);
            col = Over(edge.WithAlpha(0.35f * std::exp(std::min(0.0f, d) / 6.0f) * sdf::Cover(d, px)), col);
            col = Over(edge.WithAlpha(0.85f * sdf::Cover(std::fabs(d + 1.5f) - 1.1f, px)), col);
            return col;
        },
        2);

    // The path: a quadratic curve from the tail (bottom left) to the head (top right).
    const Vec2 tail(-50.0f, -52.0f), ctrl(-38.0f, 34.0f), head(36.0f, 32.0f);
    constexpr int kSeg = 72;
    std::vector<Vec2> pts;
    for (int i = 0; i <= kSeg; ++i) {
        const float t = static_cast<float>(i) / kSeg;
        const float it = 1.0f - t;
        pts.push_back(tail * (it * it) + ctrl * (2.0f * it * t) + head * (t * t));
    }
    auto nearest = [&](Vec2 p) {
        PathHit hit{1e9f, 0.0f, 0.0f};
        for (int i = 0; i < kSeg; ++i) {
            const Vec2 a = pts[i], b = pts[i + 1];
            const Vec2 ab = b - a;
            const float h = sdf::Clamp01((p - a).Dot(ab) / ab.Dot(ab));
            const float dist = (p - (a + ab * h)).Length();
            if (dist < hit.dist)
                hit = {dist, (static_cast<float>(i) + h) / kSeg, ab.Cross(p - a) >= 0.0f ? 1.0f : -1.0f};
        }
        return hit;
    };
    size_t sample = 0;
    c.Paint(
        [&](Vec2 p, float) {
            if (hits.size() <= sample) hits.push_back(nearest(p));
            const PathHit& hit = hits[sample++];
            const float best = hit.dist, bestT = hit.t, side = hit.side;
            const float u = 1.0f - bestT;  // 0 at the ball
            const float width = 10.0f + 30.0f * std::pow(1.0f - u, 0.8f);
            const float v = 0.5f + side * best / width;
            if (v < 0.0f || v > 1.0f || bestT <= 0.0f) return Color{};
            const Color tex = Sample(style, u * 1.6f - std::floor(u * 1.6f), v);
            const Color grad = Mix(start, end, std::pow(u, 1.4f));
            return Modulate(tex, grad);
        },
        3, Blend::Add);
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = sdf::Circle(p, head, 11.0f);
            const Color glow =
                Mix(start, Color::Gray(1.0f), 0.3f).WithAlpha(0.7f * sdf::Halo(d, 5.0f, 22.0f));
            return Over(Color::Gray(1.0f, sdf::Cover(d, px)), glow);
        },
        3);
    return c;
}

}  // namespace

void AddTrailArt(SpriteSet& set) {
    int n = 0;
    std::vector<PathHit> hits;
    for (const TrailStyle& style : Styles()) {
        ++n;
        SpriteInfo info;
        info.name = style.name;
        info.kind = "trail";
        info.ppu = 64;  // nominal: the trail renderer stretches the strip along the path
        info.price = SpriteSet::PriceFromName(style.name);
        info.colorStart = style.start;
        info.colorEnd = style.end;
        set.Add(info, Strip(style));

        SpriteInfo icon;
        icon.name = "TrailIcon" + std::to_string(n);
        icon.kind = "trailIcon";
        icon.ppu = 1;
        icon.item = style.name;
        set.Add(std::move(icon), Icon(style, hits));
    }
}

}  // namespace assetgen

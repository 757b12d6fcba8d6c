#include "StrikerArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {

constexpr int kSize = 64;
constexpr float kRadius = 0.3f * kSize;  // 0.6 world units across
constexpr float kReach = kSize * 0.5f - 0.5f;

struct Vec3 {
    float x, y, z;
    float Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
};

Vec3 Normalized(Vec3 v) {
    const float l = std::sqrt(v.Dot(v));
    return {v.x / l, v.y / l, v.z / l};
}

// Surface point of the ball seen at p: n is the sphere normal, p the flat position in pixels.
struct Surface {
    Vec3 n;
    Vec2 p;
    float px;
};

using Pattern = std::function<Color(const Surface&)>;

// Colour that a stripe field f (positive on one side) picks, with its edge smoothed over `soft`.
Color Pick(float f, float soft, Color a, Color b) {
    return Mix(b, a, sdf::Smoothstep(-soft, soft, f));
}

struct StrikerStyle {
    const char* name;
    Pattern pattern;
    std::function<Color(Vec2)> halo;  // halo colour by position, mostly constant
    float rimStrength;
};

Canvas PaintStriker(const StrikerStyle& style) {
    Canvas c(kSize, kSize);
    const Vec3 light = Normalized({-0.55f, 0.65f, 0.75f});
    const Vec3 half = Normalized({light.x, light.y, light.z + 1.0f});
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = sdf::Circle(p, {}, kRadius);
            const Color halo = style.halo(p);
            const Color glow = halo.WithAlpha(0.6f * sdf::Halo(d, 4.5f, kReach - kRadius));
            const float cover = sdf::Cover(d, px);
            if (cover <= 0.0f) return glow;

            // Samples in the anti-aliasing band just outside still need a normal: pin them to the rim.
            Vec2 q = p / kRadius;
            const float ql = q.Length();
            if (ql > 0.999f) q = q * (0.999f / ql);
            const Vec3 n{q.x, q.y, std::sqrt(std::max(0.0f, 1.0f - q.x * q.x - q.y * q.y))};
            Color col = style.pattern({n, p, px});
            const float lambert = std::max(0.0f, n.Dot(light));
            col = col.Scaled(0.7f + 0.4f * lambert);
            // Emissive edge: the ball glows at its silhouette like lit glass.
            const float fresnel = std::pow(1.0f - n.z, 2.2f);
            col = Mix(col, Mix(halo, Color::Gray(1.0f), 0.35f), fresnel * style.rimStrength);
            const float spec = std::pow(std::max(0.0f, n.Dot(half)), 60.0f);
            col = Mix(col, Color::Gray(1.0f), std::min(1.0f, spec * 0.9f));
            col.a = 1.0f;
            return Over(col.WithAlpha(cover), glow);
        },
        4);
    return c;
}

Color Hx(uint32_t v) {
    return Color::Hex(v);
}

std::vector<StrikerStyle> Styles() {
    std::vector<StrikerStyle> s;
    auto flat = [](uint32_t hex) { return [c = Color::Hex(hex)](Vec2) { return c; }; };

    // 1: the starter, a white-hot core in a cyan shell.
    s.push_back({"Striker1_Free",
                 [](const Surface& f) {
                     const float t = 1.0f - f.n.z;
                     Color c = Mix(Color::Gray(1.0f), Hx(0x7FF4FF), sdf::Smoothstep(0.0f, 0.35f, t));
                     return Mix(c, Hx(0x0090D8), sdf::Smoothstep(0.25f, 0.9f, t));
                 },
                 flat(palette::kCyan), 0.8f});

    // 2: bullseye rings, hot pink and deep violet.
    s.push_back({"Striker2_100",
                 [](const Surface& f) {
                     const float r = f.p.Length();
                     const float ring = std::cos(r * 2.0f * sdf::kPi / 8.0f + 0.4f);
                     Color c = Pick(ring, 0.12f, Hx(0xFF4FD8), Hx(0x4A1A8C));
                     return Mix(Color::Gray(1.0f), c, sdf::Smoothstep(2.5f, 4.0f, r));
                 },
                 flat(palette::kMagenta), 0.7f});

    // 3: stripes that wrap around the ball, amber and ember red.
    s.push_back({"Striker3_200",
                 [](const Surface& f) {
                     const Vec3 axis = Normalized({0.55f, 0.8f, 0.25f});
                     const float w = f.n.Dot(axis);
                     const float band = std::sin(w * sdf::kPi * 2.5f);
                     return Pick(band, 0.08f, Hx(0xFFC23A), Hx(0xE0401C));
                 },
                 flat(palette::kAmber), 0.6f});

    // 4: a lime ball with two curved seams, like a tennis ball gone neon.
    s.push_back({"Striker4_300",
                 [](const Surface& f) {
                     Color c = Mix(Hx(0x0AAE8C), Hx(0xC6FF4A), sdf::Smoothstep(-0.9f, 0.8f, f.n.y));
                     const float seam =
                         std::min(std::fabs(sdf::Circle(f.p, {-1.3f * kRadius, 0}, 0.95f * kRadius)),
                                  std::fabs(sdf::Circle(f.p, {1.3f * kRadius, 0}, 0.95f * kRadius)));
                     return Mix(c, Hx(0xF4FFE8), sdf::Cover(seam - 1.1f, f.px));
                 },
                 flat(palette::kLime), 0.6f});

    // 5: a banded violet planet; its ring crosses in front of the lower half.
    s.push_back({"Striker5_500",
                 [](const Surface& f) {
                     const float tilt = 0.35f;
                     const float lat = f.n.y * std::cos(tilt) - f.n.x * std::sin(tilt);
                     const float b = std::sin(lat * 9.0f) + 0.5f * std::sin(lat * 23.0f + 1.0f);
                     Color c = Mix(Hx(0x5B2BC9), Hx(0xB07BFF), sdf::Smoothstep(-0.6f, 0.9f, b));
                     c = Mix(c, Hx(0xFF8AD8), sdf::Smoothstep(0.55f, 0.9f, lat) * 0.6f);
                     return c;
                 },
                 flat(palette::kViolet), 0.7f});

    // 6: an eye that stares back: sclera, electric-blue iris, dark pupil.
    s.push_back({"Striker6_750",
                 [](const Surface& f) {
                     const Vec2 c(0.6f, 0.9f);
                     const float r = (f.p - c).Length();
                     Color col = Mix(Hx(0xF5F2FF), Hx(0xC7BDF5), sdf::Smoothstep(0.4f, 1.0f, 1.0f - f.n.z));
                     const float ang = std::atan2(f.p.y - c.y, f.p.x - c.x);
                     const float streak = 0.5f + 0.5f * std::sin(ang * 14.0f);
                     Color iris = Mix(Hx(0x1E4BFF), Hx(0x5CF2FF),
                                      sdf::Smoothstep(4.0f, 10.0f, r) * 0.6f + streak * 0.25f);
                     iris = Mix(iris, Hx(0x0A1450), sdf::Smoothstep(8.0f, 10.0f, r));
                     col = Mix(col, iris, sdf::Cover(r - 10.0f, f.px));
                     col = Mix(col, Hx(0x07030F), sdf::Cover(r - 4.3f, f.px));
                     const float glint = (f.p - Vec2(-2.2f, 4.0f)).Length() - 1.8f;
                     return Mix(col, Color::Gray(1.0f), sdf::Cover(glint, f.px));
                 },
                 flat(palette::kElectricBlue), 0.5f});

    // 7: a molten gold ball with a bright star at its heart.
    s.push_back({"Striker7_1000",
                 [](const Surface& f) {
                     const float t = 1.0f - f.n.z;
                     Color c = Mix(Hx(0xFFE27A), Hx(0xE86A10), sdf::Smoothstep(0.05f, 0.8f, t));
                     static const std::vector<Vec2> star = sdf::StarPoints({0, 0.5f}, 11.5f, 4.8f, 5, 0.0f);
                     const float d = sdf::Polygon(f.p, star) - 0.6f;
                     c = Mix(c, Hx(0xFFF6C8), 0.8f * sdf::Halo(d, 2.5f, 6.0f));
                     return Mix(c, Color::Gray(1.0f), sdf::Cover(d, f.px));
                 },
                 flat(palette::kGold), 0.6f});

    // 8: a swirling rainbow nebula around a white core, with a halo that changes hue around the ball.
    s.push_back({"Striker8_1500",
                 [](const Surface& f) {
                     const float r = f.p.Length() / kRadius;
                     const float ang = std::atan2(f.p.y, f.p.x) / (2.0f * sdf::kPi);
                     Color c = Color::Hsv(ang + r * 0.45f, 0.75f, 1.0f);
                     const float arm = 0.5f + 0.5f * std::sin((ang * 3.0f + r * 1.6f) * 2.0f * sdf::kPi);
                     c = Mix(c.Scaled(0.7f), c, arm);
                     return Mix(Color::Gray(1.0f), c, sdf::Smoothstep(0.05f, 0.45f, r));
                 },
                 [](Vec2 p) { return Color::Hsv(std::atan2(p.y, p.x) / (2.0f * sdf::kPi), 0.7f, 1.0f); },
                 0.5f});
    return s;
}

// The planet's ring is drawn over the ball after shading: its far half hides behind the sphere.
void AddPlanetRing(Canvas& c) {
    const float tilt = 0.35f;
    c.Paint(
        [&](Vec2 p, float px) {
            const Vec2 q = p.Rotated(-tilt);
            const Vec2 radii(1.55f * kRadius, 0.36f * kRadius);
            const float e = sdf::Ellipse(q, {}, radii);
            const float ring = std::fabs(e + 2.2f) - 1.6f;
            const bool behind = q.y > 0.0f && p.Length() < kRadius + 0.5f;
            if (behind) return Color{};
            const float a = sdf::Cover(ring, px);
            const Color col = Mix(Hx(0xFFC9A8), Hx(0xFFFFFF), 0.3f);
            return col.WithAlpha(a * 0.95f);
        },
        4);
}

}  // namespace

void AddStrikerArt(SpriteSet& set) {
    for (const StrikerStyle& style : Styles()) {
        Canvas image = PaintStriker(style);
        if (std::string(style.name) == "Striker5_500") AddPlanetRing(image);
        SpriteInfo info;
        info.name = style.name;
        info.kind = "striker";
        info.ppu = kSize;
        info.price = SpriteSet::PriceFromName(style.name);
        info.body = {2.0f * kRadius / kSize, 2.0f * kRadius / kSize};
        set.Add(std::move(info), std::move(image));
    }
}

}  // namespace assetgen

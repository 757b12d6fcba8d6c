#include "PromoArt.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {
constexpr uint32_t kColours[] = {palette::kCyan,  palette::kMagenta,      palette::kLime,
                                 palette::kAmber, palette::kElectricBlue, palette::kHotPink};

// The emblem's distance field, centred on the tile, for a tile of side s.
float Emblem(int kind, Vec2 p, float s) {
    switch (kind % 6) {
        case 0:  // a ring with a ball inside: mini golf
            return sdf::Union(std::fabs(sdf::Circle(p, {0, 0}, s * 0.26f)) - s * 0.035f,
                              sdf::Circle(p, {s * 0.06f, s * 0.05f}, s * 0.08f));
        case 1:  // a star
            return sdf::Polygon(p, sdf::StarPoints({0, 0}, s * 0.3f, s * 0.13f, 5, 0.f));
        case 2:  // stacked blocks
            return sdf::Union(
                sdf::Box(p, {-s * 0.1f, s * 0.12f}, {s * 0.12f, s * 0.12f}, s * 0.03f),
                sdf::Union(sdf::Box(p, {s * 0.14f, s * 0.12f}, {s * 0.1f, s * 0.12f}, s * 0.03f),
                           sdf::Box(p, {s * 0.02f, -s * 0.14f}, {s * 0.12f, s * 0.12f}, s * 0.03f)));
        case 3:  // a hexagon with a hole: a bolt nut
            return sdf::Subtract(sdf::Polygon(p, sdf::RegularPoints({0, 0}, s * 0.28f, 6, 0.f)),
                                 sdf::Circle(p, {0, 0}, s * 0.11f));
        case 4:  // a wave of three capsules
            return sdf::Union(
                sdf::Capsule(p, {-s * 0.24f, s * 0.1f}, {-s * 0.06f, -s * 0.1f}, s * 0.05f),
                sdf::Union(sdf::Capsule(p, {-s * 0.06f, -s * 0.1f}, {s * 0.1f, s * 0.1f}, s * 0.05f),
                           sdf::Capsule(p, {s * 0.1f, s * 0.1f}, {s * 0.25f, -s * 0.1f}, s * 0.05f)));
        default:  // a heart: two circles over a triangle
            return sdf::SmoothUnion(sdf::Union(sdf::Circle(p, {-s * 0.1f, s * 0.06f}, s * 0.13f),
                                               sdf::Circle(p, {s * 0.1f, s * 0.06f}, s * 0.13f)),
                                    sdf::Polygon(p, {{-s * 0.22f, 0}, {s * 0.22f, 0}, {0, -s * 0.26f}}),
                                    s * 0.03f);
    }
}
}  // namespace

Canvas PromoPicture(int app, int size) {
    Canvas c(size, size);
    const float s = static_cast<float>(size);
    const float half = s * 0.5f;
    const Color glow = Color::Hex(kColours[app % 6]);
    const Color ink = Color::Hex(palette::kInk);
    // The tile: deep ink with a glowing rim in the app's colour, as the game's own icon.
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = sdf::Box(p, {0, 0}, {half * 0.94f, half * 0.94f}, s * 0.2f);
            const float inside = sdf::Cover(d, px);
            const float edge = sdf::Cover(std::fabs(d + s * 0.014f) - s * 0.014f, px);
            Color col = Mix(ink, Color::Hex(palette::kNight), std::clamp(-p.y / s + 0.5f, 0.0f, 1.0f))
                            .WithAlpha(inside);
            return Over(glow.WithAlpha(0.9f * edge), col);
        },
        2);
    // The emblem with its halo, added so it glows like the board's tiles.
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = Emblem(app, p, s);
            const float core = sdf::Cover(d, px);
            const float halo = sdf::Halo(d, s * 0.01f, s * 0.09f) * 0.55f;
            const Color col = Mix(glow, Color::Hex(palette::kIce), core * 0.35f);
            return col.WithAlpha(std::clamp(core + halo * (1 - core), 0.0f, 1.0f));
        },
        2, Blend::Add);
    return c;
}

bool WritePromoPictures(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    for (int i = 0; i < 4; ++i)
        if (!PromoPicture(i, 256).SavePng(dir + "/thumb" + std::to_string(i + 1) + ".png", error))
            return false;
    for (int i = 0; i < 6; ++i)
        if (!PromoPicture(i, 128).SavePng(dir + "/icon" + std::to_string(i + 1) + ".png", error))
            return false;
    return true;
}

}  // namespace assetgen

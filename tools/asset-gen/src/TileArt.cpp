#include "TileArt.h"

#include <algorithm>
#include <cmath>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {

constexpr int kCell = 64;
constexpr float kHalf = kCell * 0.5f;

struct TileStyle {
    const char* name;
    uint32_t neon;
};

constexpr TileStyle kStyles[] = {{"Cyan", palette::kCyan},
                                 {"Magenta", palette::kMagenta},
                                 {"Amber", palette::kAmber},
                                 {"Lime", palette::kLime}};

// Distance from p to the nearest cell edge (0 on the edge, kHalf in the middle).
float EdgeDistance(Vec2 p) {
    return kHalf - std::max(std::fabs(p.x), std::fabs(p.y));
}

Canvas Wall(Color neon) {
    Canvas c(kCell, kCell);
    const Color hot = Mix(neon, Color::Gray(1.0f), 0.55f);
    c.Paint(
        [&](Vec2 p, float px) {
            const float e = EdgeDistance(p);
            // Diagonal energy bands: the period divides the cell, so neighbours continue them.
            const float band = 0.5f + 0.5f * std::cos((p.x + p.y) * 2.0f * sdf::kPi / 16.0f);
            Color col = Mix(neon.Scaled(0.30f), neon.Scaled(0.46f), band * band);
            // Light that seeps in from the rim; kept soft so a run of walls reads as one lit bar.
            col = Mix(col, neon.Scaled(0.8f), 0.5f * std::exp(-e / 4.0f));
            // The neon rim sits on the cell edge: two touching walls share one thin seam.
            const float rim = sdf::Cover(e - 1.6f, px);
            col = Mix(col, hot, rim * 0.75f);
            col.a = 1.0f;
            return col;
        },
        2);
    return c;
}

Canvas Floor(Color neon) {
    Canvas c(kCell, kCell);
    const Color base = Mix(Color::Hex(palette::kNight), neon, 0.055f);
    c.Paint(
        [&](Vec2 p, float px) {
            const float e = EdgeDistance(p);
            Color col = base;
            // Half a grid line on each edge: adjacent floors form one thin line.
            col = Mix(col, Mix(base, neon, 0.2f), sdf::Cover(e - 0.9f, px));
            // Quarter dots in the corners meet as full dots where four cells touch.
            const Vec2 q = p.Abs();
            const float corner = sdf::Circle(q, Vec2(kHalf, kHalf), 3.2f);
            col = Mix(col, Mix(base, neon, 0.55f), sdf::Cover(corner, px));
            // A faint centre cross keeps large floors from looking flat.
            const float cross =
                sdf::Union(sdf::Box(p, {}, {5.0f, 0.6f}, 0.5f), sdf::Box(p, {}, {0.6f, 5.0f}, 0.5f));
            col = Mix(col, Mix(base, neon, 0.15f), sdf::Cover(cross, px));
            col.a = 1.0f;
            return col;
        },
        3);
    return c;
}

// Decorations are neutral light on transparency, so they sit on any floor colour.
const Color kDecoLight = Color::Hex(0xDCD6FF);

Canvas DecoDots() {
    Canvas c(kCell, kCell);
    c.Paint(
        [](Vec2 p, float px) {
            float d = 1e9f;
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                    d = std::min(d, sdf::Circle(p, Vec2(i * 14.0f, j * 14.0f), 2.4f));
                }
            }
            const float a = 0.55f * sdf::Cover(d, px) + 0.25f * sdf::Halo(d, 2.5f, 7.0f);
            return kDecoLight.WithAlpha(a);
        },
        3);
    return c;
}

Canvas DecoGrid() {
    Canvas c(kCell, kCell);
    c.Paint(
        [](Vec2 p, float px) {
            const float inset = sdf::Box(p, {}, {22.0f, 22.0f}, 4.0f);
            // Lines every 11 px inside the inset square, brighter where they cross.
            const float gx = std::fabs(std::remainder(p.x, 11.0f));
            const float gy = std::fabs(std::remainder(p.y, 11.0f));
            const float line = std::min(gx, gy) - 0.55f;
            const float cross = Vec2(gx, gy).Length() - 1.6f;
            const float inside = sdf::Cover(inset, px);
            const float a = inside * (0.22f * sdf::Cover(line, px) + 0.45f * sdf::Cover(cross, px)) +
                            0.35f * sdf::Cover(std::fabs(inset) - 0.8f, px);
            return kDecoLight.WithAlpha(a);
        },
        3);
    return c;
}

Canvas DecoStar() {
    Canvas c(kCell, kCell);
    c.Paint(
        [](Vec2 p, float px) {
            // Four-point sparkle: a concave diamond (|x|^0.5 + |y|^0.5 < r^0.5) softened by a glow.
            const Vec2 q = p.Abs();
            const float k = std::sqrt(q.x) + std::sqrt(q.y) - std::sqrt(16.0f);
            const float d = k * 3.0f;
            const float core = sdf::Cover(d, px);
            const float dot = sdf::Circle(p, {}, 3.0f);
            const float a = 0.5f * core + 0.3f * sdf::Halo(std::min(d, dot), 3.5f, 9.0f);
            return Mix(kDecoLight, Color::Gray(1.0f), sdf::Cover(dot, px)).WithAlpha(std::min(1.0f, a));
        },
        3);
    return c;
}

Canvas DecoArrow() {
    Canvas c(kCell, kCell);
    c.Paint(
        [](Vec2 p, float px) {
            auto chevron = [&](float y) {
                return sdf::Union(sdf::Capsule(p, {-12.0f, y - 8.0f}, {0.0f, y + 4.0f}, 2.6f),
                                  sdf::Capsule(p, {12.0f, y - 8.0f}, {0.0f, y + 4.0f}, 2.6f));
            };
            const float d1 = chevron(8.0f);
            const float d2 = chevron(-6.0f);
            const float a = 0.55f * sdf::Cover(d1, px) + 0.3f * sdf::Cover(d2, px) +
                            0.2f * sdf::Halo(std::min(d1, d2), 3.0f, 9.0f);
            return kDecoLight.WithAlpha(std::min(1.0f, a));
        },
        3);
    return c;
}

// A speed pad: a dark plate in hot pink with three bars across it that shorten towards the
// middle, like a brake's lines. It replaces the floor of its cell, so it is opaque at the edges.
Canvas SpeedPad() {
    Canvas c(kCell, kCell);
    const Color neon = Color::Hex(palette::kHotPink);
    const Color base = Mix(Color::Hex(palette::kNight), neon, 0.08f);
    c.Paint(
        [&](Vec2 p, float px) {
            const float e = EdgeDistance(p);
            Color col = Mix(base, Mix(base, neon, 0.2f), sdf::Cover(e - 0.9f, px));  // the floor's seam
            const float plate = sdf::Box(p, {}, {23.0f, 23.0f}, 6.0f);
            col = Mix(col, Mix(base, neon, 0.16f), sdf::Cover(plate, px));
            col = Mix(col, neon.Scaled(0.95f), 0.85f * sdf::Cover(std::fabs(plate) - 1.6f, px));
            col = Mix(col, neon.Scaled(0.6f), 0.35f * sdf::Halo(std::fabs(plate), 1.6f, 6.0f));
            float bars = 1e9f;
            const float halves[3] = {14.0f, 9.0f, 14.0f};
            for (int i = 0; i < 3; ++i)
                bars = std::min(bars, sdf::Box(p, {0.0f, (i - 1) * 11.0f}, {halves[i], 2.2f}, 2.0f));
            col = Mix(col, Mix(neon, Color::Gray(1.0f), 0.35f), sdf::Cover(bars, px));
            col = Mix(col, neon, 0.3f * sdf::Halo(bars, 2.2f, 7.0f) * sdf::Cover(plate, px));
            col.a = 1.0f;
            return col;
        },
        3);
    return c;
}

SpriteInfo TileInfo(const std::string& name, bool solid) {
    SpriteInfo info;
    info.name = name;
    info.kind = "tile";
    info.ppu = kCell;
    info.collider = solid ? "solid" : "none";
    return info;
}

}  // namespace

void AddTileArt(SpriteSet& set) {
    for (const TileStyle& s : kStyles) {
        set.Add(TileInfo(std::string("Wall_") + s.name, true), Wall(Color::Hex(s.neon)));
        set.Add(TileInfo(std::string("Floor_") + s.name, false), Floor(Color::Hex(s.neon)));
    }
    set.Add(TileInfo("Deco_Dots", false), DecoDots());
    set.Add(TileInfo("Deco_Grid", false), DecoGrid());
    set.Add(TileInfo("Deco_Star", false), DecoStar());
    set.Add(TileInfo("Deco_Arrow", false), DecoArrow());
    set.Add(TileInfo("SpeedPad", false), SpeedPad());
}

}  // namespace assetgen

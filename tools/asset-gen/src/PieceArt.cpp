#include "PieceArt.h"

#include <algorithm>
#include <cmath>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {

constexpr int kPpu = 64;

Canvas Target() {
    constexpr int kSize = 96;  // 1.5 units: a 1-unit ring plus its glow
    Canvas c(kSize, kSize);
    const Color neon = Color::Hex(palette::kHotPink);
    const Color hot = Mix(neon, Color::Gray(1.0f), 0.65f);
    c.Paint(
        [&](Vec2 p, float px) {
            const float r = p.Length();
            const float ringD = std::fabs(r - 28.0f) - 2.6f;  // outer edge at 30.6 px: about 1 unit across
            // Ticks around the ring, like a dial, so the goal reads at a glance.
            const float ang = std::atan2(p.y, p.x);
            const float sector = std::remainder(ang, 2.0f * sdf::kPi / 12.0f) * 37.0f;
            const float tick = sdf::Box({sector, r}, {0.0f, 37.0f}, {2.2f, 2.8f}, 1.2f);

            Color col = neon.WithAlpha(0.75f * sdf::Halo(ringD, 5.0f, 47.5f - 30.6f));
            col = Over(neon.WithAlpha(0.22f * sdf::Cover(r - 26.0f, px)), col);  // lit disc inside the ring
            // The hole: a dark well that deepens towards its centre, with a faint inner lip.
            const float hole = r - 19.0f;
            const Color well =
                Mix(Color::Hex(0x2A0B33), Color::Hex(0x05020A), sdf::Smoothstep(19.0f, 3.0f, r));
            col = Over(well.WithAlpha(sdf::Cover(hole, px)), col);
            col = Over(neon.WithAlpha(0.55f * sdf::Cover(std::fabs(hole + 1.0f) - 0.8f, px)), col);
            col = Over(neon.WithAlpha(0.7f * sdf::Cover(tick, px)), col);
            const float core = sdf::Cover(ringD, px);
            const Color ring = Mix(neon, hot, sdf::Smoothstep(2.6f, 0.0f, std::fabs(r - 28.0f)));
            return Over(ring.WithAlpha(core), col);
        },
        3);
    return c;
}

Canvas Obstacle(Color neon, bool pointsRight) {
    constexpr int kW = 112, kH = 48;  // body 1.5 x 0.5 units plus 8 px of glow on every side
    const Vec2 half(48.0f, 16.0f);
    Canvas c(kW, kH);
    const Color hot = Mix(neon, Color::Gray(1.0f), 0.6f);
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = sdf::Box(p, {}, half, 11.0f);
            Color col = neon.WithAlpha(0.65f * sdf::Halo(d, 3.0f, 7.5f));
            // Body: a dim tinted glass block that brightens towards its rim.
            const float inner = -d;
            Color body = Mix(neon.Scaled(0.16f), neon.Scaled(0.42f), std::exp(-inner / 5.0f));
            const float stripe = 0.5f + 0.5f * std::cos((p.x - p.y) * 2.0f * sdf::kPi / 12.0f);
            body = Mix(body, neon.Scaled(0.26f), stripe * 0.25f * sdf::Smoothstep(3.0f, 8.0f, inner));
            col = Over(body.WithAlpha(sdf::Cover(d, px)), col);
            col = Over(hot.WithAlpha(sdf::Cover(std::fabs(d + 1.6f) - 1.4f, px)), col);
            // Three chevrons show which way the block sets off.
            const float dir = pointsRight ? 1.0f : -1.0f;
            float chev = 1e9f;
            for (int i = -1; i <= 1; ++i) {
                const float x = static_cast<float>(i) * 22.0f * dir + 4.0f * dir;
                const Vec2 tip(x, 0.0f);
                chev = std::min(chev, sdf::Capsule(p, tip, {x - 8.0f * dir, 8.0f}, 2.4f));
                chev = std::min(chev, sdf::Capsule(p, tip, {x - 8.0f * dir, -8.0f}, 2.4f));
            }
            col = Over(hot.WithAlpha(0.55f * sdf::Halo(chev, 2.0f, 5.0f) * sdf::Cover(d + 2.0f, px)), col);
            col = Over(Mix(hot, Color::Gray(1.0f), 0.5f).WithAlpha(sdf::Cover(chev, px)), col);
            return col;
        },
        3);
    return c;
}

SpriteInfo Piece(const std::string& name, float bodyW, float bodyH) {
    SpriteInfo info;
    info.name = name;
    info.kind = "piece";
    info.ppu = kPpu;
    info.body = {bodyW, bodyH};
    return info;
}

}  // namespace

void AddPieceArt(SpriteSet& set) {
    set.Add(Piece("Target", 1.0f, 1.0f), Target());
    set.Add(Piece("ObstacleRight", 1.5f, 0.5f), Obstacle(Color::Hex(palette::kOrange), true));
    set.Add(Piece("ObstacleLeft", 1.5f, 0.5f), Obstacle(Color::Hex(palette::kElectricBlue), false));
}

}  // namespace assetgen

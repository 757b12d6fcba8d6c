/*
 * Draws the interface glyphs from signed distance functions, negative inside a shape and measured
 * in pixels from the canvas centre. Small shapes are joined and cut into one distance per glyph,
 * and a table pairs each sprite name with its function. The loop at the end turns that distance
 * into the alpha of a white canvas and adds it to the set. Most glyphs rely on parts overlapping
 * slightly, so moving one number can open a seam.
 */
#include "IconArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Sdf.h"

namespace assetgen {

namespace {

// Glyph coordinates therefore run from -48 to 48 on both axes, and anything drawn further out is
// lost.
constexpr int kSize = 96;
constexpr float kStroke = 5.0f;  // half width of line glyphs

using Shape = std::function<float(Vec2)>;

// Subtracting `round` grows the triangle outwards by that much and rounds its corners, so the
// drawn shape is larger than the points given.
float Tri(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float round) {
    return sdf::Polygon(p, {a, b, c}) - round;
}

float House(Vec2 p) {
    const float roof = Tri(p, {-38.0f, 2.0f}, {38.0f, 2.0f}, {0.0f, 36.0f}, 3.0f);
    const float body = sdf::Box(p, {0.0f, -16.0f}, {25.0f, 22.0f}, 4.0f);
    // The door reaches down to y = -39, one pixel below the body's bottom at -38, so the cut opens
    // the lower edge instead of leaving a sliver.
    const float door = sdf::Box(p, {0.0f, -26.0f}, {8.0f, 13.0f}, 3.0f);
    return sdf::Subtract(sdf::Union(roof, body), door);
}

float Replay(Vec2 p) {
    // Starts at 1.2 rad and runs counter-clockwise to about 0.15 rad, leaving a 1.05 rad gap at
    // the upper right. The arrowhead covers the starting end near (10, 24) and points into the
    // gap.
    const float ring = sdf::Arc(p, {0.0f, -2.0f}, 28.0f, 1.2f, 2.0f * sdf::kPi - 1.05f, kStroke);
    const float tip = Tri(p, {-2.0f, 40.0f}, {-2.0f, 12.0f}, {20.0f, 26.0f}, 1.5f);
    return sdf::Union(ring, tip);
}

float ArrowRight(Vec2 p) {
    // The shaft stops at x = 20, short of the tip; its round end reaches 26 and merges with the
    // head without blunting the point.
    const float shaft = sdf::Capsule(p, {-32.0f, 0.0f}, {20.0f, 0.0f}, kStroke + 1.0f);
    const float head = sdf::Union(sdf::Capsule(p, {32.0f, 0.0f}, {12.0f, 22.0f}, kStroke + 1.0f),
                                  sdf::Capsule(p, {32.0f, 0.0f}, {12.0f, -22.0f}, kStroke + 1.0f));
    return sdf::Union(shaft, head);
}

float Gear(Vec2 p) {
    float d = sdf::Circle(p, {}, 28.0f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * sdf::kPi / 4.0f;
        // Turning the sample by -a is the same as turning the tooth by +a, so one box on the x
        // axis serves all eight teeth.
        const Vec2 q = p.Rotated(-a);
        d = sdf::SmoothUnion(d, sdf::Box(q, {34.0f, 0.0f}, {8.0f, 7.5f}, 2.5f), 2.0f);
    }
    // The hub is cut after the teeth are blended in, so the smoothing cannot affect the hole.
    return sdf::Subtract(d, sdf::Circle(p, {}, 12.0f));
}

float Note(Vec2 p) {
    const Vec2 h1(-18.0f, -24.0f), h2(20.0f, -18.0f);
    auto head = [&](Vec2 c) { return sdf::Ellipse((p - c).Rotated(0.45f), {}, {11.0f, 8.0f}); };
    const float stems = sdf::Union(sdf::Box(p, {h1.x + 8.0f, 4.0f}, {3.5f, 28.0f}, 1.5f),
                                   sdf::Box(p, {h2.x + 8.0f, 10.0f}, {3.5f, 28.0f}, 1.5f));
    // The beam's ends at x = -13.5 and 31.5 match the outer edges of the two stems; move the heads
    // and these points must follow.
    const std::vector<Vec2> beam = {{-13.5f, 24.0f}, {31.5f, 36.0f}, {31.5f, 24.0f}, {-13.5f, 12.0f}};
    return sdf::Union(sdf::Union(head(h1), head(h2)), sdf::Union(stems, sdf::Polygon(p, beam) - 1.0f));
}

float Speaker(Vec2 p) {
    // The box ends at x = -19 and the cone starts at -24, so they overlap and read as one body.
    const float box = sdf::Box(p, {-28.0f, 0.0f}, {9.0f, 12.0f}, 2.5f);
    const std::vector<Vec2> cone = {{-24.0f, 12.0f}, {-4.0f, 30.0f}, {-4.0f, -30.0f}, {-24.0f, -12.0f}};
    return sdf::Union(box, sdf::Polygon(p, cone) - 2.5f);
}

float Waves(Vec2 p) {
    // Each sweep is twice the negated start angle, which keeps the wave symmetric about the x
    // axis.
    const float w1 = sdf::Arc(p, {-4.0f, 0.0f}, 16.0f, -0.75f, 1.5f, 4.5f);
    const float w2 = sdf::Arc(p, {-4.0f, 0.0f}, 32.0f, -0.8f, 1.6f, 4.5f);
    return sdf::Union(w1, w2);
}

float Slash(Vec2 p) {
    return sdf::Capsule(p, {-34.0f, 34.0f}, {34.0f, -34.0f}, kStroke);
}

// A glyph crossed out: the slash cuts a gap in the glyph so both stay readable.
float Crossed(Vec2 p, float glyph) {
    return sdf::Union(sdf::Subtract(glyph, Slash(p) - 5.0f), Slash(p));
}

// `r` is how far each arm reaches from `c` along both axes, and `w` is the half width of the
// strokes.
float Cross(Vec2 p, Vec2 c, float r, float w) {
    return sdf::Union(sdf::Capsule(p, c + Vec2(-r, -r), c + Vec2(r, r), w),
                      sdf::Capsule(p, c + Vec2(-r, r), c + Vec2(r, -r), w));
}

float Bag(Vec2 p) {
    const std::vector<Vec2> body = {{-30.0f, 12.0f}, {30.0f, 12.0f}, {34.0f, -36.0f}, {-34.0f, -36.0f}};
    const float b = sdf::Polygon(p, body) - 3.0f;
    // The handle's ends at y = 14 sink into the body, whose top edge is at 15 once the outline is
    // grown by 3.
    const float handle = sdf::Arc(p, {0.0f, 14.0f}, 15.0f, 0.0f, sdf::kPi, 4.5f);
    const float holes = sdf::Union(sdf::Circle(p, {-15.0f, 0.0f}, 3.5f), sdf::Circle(p, {15.0f, 0.0f}, 3.5f));
    return sdf::Union(sdf::Subtract(b, holes), handle);
}

float Star(Vec2 p) {
    // Built on the first call and reused, because this function runs for every sample of the icon.
    static const std::vector<Vec2> pts = sdf::StarPoints({0.0f, -2.0f}, 38.0f, 17.0f, 5, 0.0f);
    return sdf::Polygon(p, pts) - 3.0f;
}

float Play(Vec2 p) {
    return Tri(p, {-20.0f, 32.0f}, {-20.0f, -32.0f}, {32.0f, 0.0f}, 5.0f);
}

float Skip(Vec2 p) {
    const float a = Tri(p, {-36.0f, 26.0f}, {-36.0f, -26.0f}, {-4.0f, 0.0f}, 3.0f);
    // The second triangle begins left of the first one's tip and its own tip touches the bar, so
    // the three parts form one connected glyph.
    const float b = Tri(p, {-6.0f, 26.0f}, {-6.0f, -26.0f}, {26.0f, 0.0f}, 3.0f);
    const float bar = sdf::Box(p, {33.0f, 0.0f}, {5.0f, 29.0f}, 2.5f);
    return sdf::Union(sdf::Union(a, b), bar);
}

float Ad(Vec2 p) {
    // A film frame with sprocket holes and a play mark cut out of it.
    const float frame = sdf::Box(p, {}, {40.0f, 30.0f}, 8.0f);
    // Starts as a huge distance, meaning no shape yet, so the first min always replaces it.
    float holes = 1e9f;
    for (int i = -2; i <= 2; ++i) {
        const float x = static_cast<float>(i) * 15.0f;
        holes = std::min(holes, sdf::Box(p, {x, 23.0f}, {4.0f, 3.0f}, 1.2f));
        holes = std::min(holes, sdf::Box(p, {x, -23.0f}, {4.0f, 3.0f}, 1.2f));
    }
    const float play = Tri(p, {-9.0f, 12.0f}, {-9.0f, -12.0f}, {13.0f, 0.0f}, 2.0f);
    const float window = sdf::Box(p, {}, {34.0f, 16.0f}, 4.0f);
    // The window frames the play mark: cut the window, then put the mark back inside it.
    return sdf::Union(sdf::Subtract(sdf::Subtract(frame, holes), window), play);
}

// A figure with open arms in a ring: the accessibility settings.
float Access(Vec2 p) {
    // A sweep of a full turn covers every angle, so the arc closes into a ring and its end caps
    // never apply.
    const float ring = sdf::Arc(p, {}, 40.0f, 0.0f, 2.0f * sdf::kPi, 3.5f);
    const float head = sdf::Circle(p, {0.0f, 22.0f}, 7.5f);
    const float arms = sdf::Capsule(p, {-24.0f, 9.0f}, {24.0f, 9.0f}, 4.5f);
    const float body = sdf::Capsule(p, {0.0f, 9.0f}, {0.0f, -8.0f}, 4.5f);
    const float legs = sdf::Union(sdf::Capsule(p, {0.0f, -8.0f}, {-13.0f, -28.0f}, 4.5f),
                                  sdf::Capsule(p, {0.0f, -8.0f}, {13.0f, -28.0f}, 4.5f));
    return sdf::Union(ring, sdf::Union(head, sdf::Union(arms, sdf::Union(body, legs))));
}

// The level list: three rows of three level tiles.
float Levels(Vec2 p) {
    // Tiles are 21 px wide on a 27 px pitch, which leaves 6 px gaps.
    float d = 1e9f;
    for (int row = -1; row <= 1; ++row)
        for (int col = -1; col <= 1; ++col)
            d = std::min(d, sdf::Box(p, {col * 27.0f, row * 27.0f}, {10.5f, 10.5f}, 3.5f));
    return d;
}

// A warning: a rounded triangle with an exclamation mark cut out of it.
float Alert(Vec2 p) {
    const float sign = Tri(p, {-38.0f, -32.0f}, {38.0f, -32.0f}, {0.0f, 36.0f}, 4.0f);
    // With its round ends the bar stops at y = -12.5 and the dot begins at -15, so 2.5 px of the
    // sign separates them.
    const float bar = sdf::Capsule(p, {0.0f, 12.0f}, {0.0f, -8.0f}, 4.5f);
    const float dot = sdf::Circle(p, {0.0f, -20.0f}, 5.0f);
    return sdf::Subtract(sign, sdf::Union(bar, dot));
}

struct IconDef {
    const char* name;
    Shape shape;
};

// The order of this table is the order in which the icons join the set.
std::vector<IconDef> Icons() {
    return {
        {"IconHome", House},
        {"IconReplay", Replay},
        {"IconNext", ArrowRight},
        {"IconBack",
         [](Vec2 p) {
             // Negating x mirrors the glyph, so both arrows share one definition.
             return ArrowRight({-p.x, p.y});
         }},
        {"IconSettings", Gear},
        {"IconMusic", Note},
        {"IconMusicOff", [](Vec2 p) { return Crossed(p, Note(p)); }},
        {"IconSfx", [](Vec2 p) { return sdf::Union(Speaker(p), Waves(p)); }},
        {"IconSfxOff",
         [](Vec2 p) {
             // The cross begins at x = 6.5, clear of the cone's edge at -1.5.
             return sdf::Union(Speaker(p), Cross(p, {22.0f, 0.0f}, 11.0f, 4.5f));
         }},
        {"IconShop", Bag},
        {"IconStar", Star},
        {"IconPlay", Play},
        {"IconSkip", Skip},
        {"IconAd", Ad},
        {"IconClose", [](Vec2 p) { return Cross(p, {}, 26.0f, kStroke + 1.5f); }},
        {"IconAccess", Access},
        {"IconLevels", Levels},
        {"IconAlert", Alert},
    };
}

}  // namespace

void AddIconArt(SpriteSet& set) {
    for (const IconDef& icon : Icons()) {
        Canvas c(kSize, kSize);
        c.Paint([&](Vec2 p, float px) { return Color::Gray(1.0f, sdf::Cover(icon.shape(p), px)); }, 4);
        SpriteInfo info;
        info.name = icon.name;
        info.kind = "icon";
        info.ppu = 1;
        // Both objects are built afresh for each icon, so they can be moved from here.
        set.Add(std::move(info), std::move(c));
    }
}

}  // namespace assetgen

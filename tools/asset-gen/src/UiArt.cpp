/*
 * Paints the interface sprites pixel by pixel from signed distances, which are negative inside a
 * shape and grow outwards. Painters hand Canvas::Paint a function of the position p that builds
 * one colour from back to front, with Over laying each new layer on the result so far. Subtracting
 * from a distance swells a shape and adding shrinks it, which is how outlines, rims and insets all
 * come from one distance. AddUiArt pairs the finished canvases with names, nine-slice borders and
 * pivots and puts them into the set.
 */
#include "UiArt.h"

#include <algorithm>
#include <cmath>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {

// Sets only the fields these sprites share; AddUiArt changes border or pivot on the returned copy
// where a sprite needs its own.
SpriteInfo Ui(const std::string& name) {
    SpriteInfo info;
    info.name = name;
    info.kind = "ui";
    info.ppu = 1;
    return info;
}

const Color kWhite = Color::Gray(1.0f);

// Five-point star with rounded tips, scaled to `outer` pixels.
float StarShape(Vec2 p, float outer) {
    // Built once at unit size, because this function runs for each painted sample; only the
    // scaling below is repeated.
    static const std::vector<Vec2> unit = sdf::StarPoints({0.0f, 0.0f}, 1.0f, 0.47f, 5, 0.0f);
    const float round = outer * 0.09f;
    std::vector<Vec2> pts;
    // Shrinks the polygon to leave room for the rounding. With outer = 70, round is 6.3 and k is
    // 59.92, so the tips end 59.92 + 6.3 = 66.22 px from a centre that is shifted 2.8 px down.
    const float k = outer - round * 1.6f;
    for (const Vec2& v : unit) pts.push_back(v * k + Vec2(0.0f, -outer * 0.04f));
    return sdf::Polygon(p, pts) - round;
}

Canvas StarFilled() {
    Canvas c(160, 160);
    c.Paint(
        [](Vec2 p, float px) {
            // The same size and canvas as in StarEmpty, so the two stars cover each other exactly
            // when swapped.
            const float d = StarShape(p, 70.0f);
            Color col = Color::Hex(palette::kGold).WithAlpha(0.7f * sdf::Halo(d, 6.0f, 80.0f - 70.0f + 4.0f));
            // Gold body lit from the top, with a deep orange outline and a bright inner bevel.
            const float t = sdf::Clamp01((p.y + 60.0f) / 120.0f);
            Color body = Mix(Color::Hex(0xFF8A1A), Color::Hex(0xFFE66A), t);
            // Rises from 0 at 14 px inside the edge to 1 at 4 px inside, where the body layer
            // below ends. The mix that follows weights it by height: up to 0.55 + 0.15 = 0.7 at
            // the top, but only 0.15 at the bottom.
            const float bevel = sdf::Smoothstep(-14.0f, -4.0f, d);
            body = Mix(body, Color::Hex(0xFFF6C0), bevel * 0.55f * t + 0.15f * bevel);
            // A slanted band, 12 px tall measured vertically: its middle is at y = 18 for x = 0
            // and at y = 8 for x = 40.
            const float shine = sdf::Cover(std::fabs(p.y - 18.0f + p.x * 0.25f) - 6.0f, px) *
                                sdf::Smoothstep(-6.0f, -16.0f, d);
            body = Mix(body, kWhite, shine * 0.25f);
            col = Over(Color::Hex(0xB8400C).WithAlpha(sdf::Cover(d, px)), col);
            // The body is inset by 4 px, so a ring of the orange layer beneath stays visible as
            // the outline.
            col = Over(body.WithAlpha(sdf::Cover(d + 4.0f, px)), col);
            return col;
        },
        3);
    return c;
}

Canvas StarEmpty() {
    Canvas c(160, 160);
    c.Paint(
        [](Vec2 p, float px) {
            const float d = StarShape(p, 70.0f);
            Color col = Color::Hex(0x1A1436, 0.85f).WithAlpha(0.85f * sdf::Cover(d, px));
            const Color line = Color::Hex(0x6E62B8);
            // Adding half the line width before fabs keeps the stroke inside the silhouette: it
            // covers d from -5 to 0. The fainter line after it covers d from -13 to -11.
            col = Over(line.WithAlpha(sdf::Cover(std::fabs(d + 2.5f) - 2.5f, px)), col);
            col = Over(line.WithAlpha(0.25f * sdf::Cover(std::fabs(d + 12.0f) - 1.0f, px)), col);
            return col;
        },
        3);
    return c;
}

Canvas Lock() {
    Canvas c(96, 96);
    c.Paint(
        [](Vec2 p, float px) {
            // A half ring with two straight legs. The legs end at y = 2 while the body's top is at
            // y = 8, so they overlap by 6 px and no gap shows; the body is painted later and hides
            // their ends.
            const float shackle =
                sdf::Union(sdf::Arc(p, {0.0f, 12.0f}, 16.0f, 0.0f, sdf::kPi, 5.5f),
                           sdf::Union(sdf::Capsule(p, {-16.0f, 12.0f}, {-16.0f, 2.0f}, 5.5f),
                                      sdf::Capsule(p, {16.0f, 12.0f}, {16.0f, 2.0f}, 5.5f)));
            const float body = sdf::Box(p, {0.0f, -14.0f}, {27.0f, 22.0f}, 8.0f);
            const float keyhole = sdf::Union(sdf::Circle(p, {0.0f, -10.0f}, 5.5f),
                                             sdf::Capsule(p, {0.0f, -10.0f}, {0.0f, -24.0f}, 2.8f));
            // The glow and the keyline use the joined shape, so neither draws a seam where the
            // shackle enters the body.
            const float all = sdf::Union(shackle, body);
            Color col = Color::Hex(0xB9A8FF).WithAlpha(0.55f * sdf::Halo(all, 4.0f, 11.0f));
            col = Over(Color::Hex(0x2A1F55).WithAlpha(sdf::Cover(all - 2.5f, px)), col);  // dark keyline
            const Color metal =
                Mix(Color::Hex(0xB8B0E8), Color::Hex(0xFFFFFF), sdf::Clamp01((p.y + 36.0f) / 60.0f));
            col = Over(metal.WithAlpha(sdf::Cover(shackle, px)), col);
            col = Over(Mix(Color::Hex(0xD9D2FF), kWhite, sdf::Clamp01((p.y + 36.0f) / 40.0f))
                           .WithAlpha(sdf::Cover(body, px)),
                       col);
            col = Over(Color::Hex(0x2A1F55).WithAlpha(sdf::Cover(keyhole, px)), col);
            return col;
        },
        3);
    return c;
}

Canvas LevelIcon(bool locked) {
    Canvas c(180, 180);
    const Color neon = locked ? Color::Hex(0x5A4F8C) : Color::Hex(palette::kCyan);
    c.Paint(
        [&](Vec2 p, float px) {
            // The tile ends 12 px short of the 180 px canvas on each side, which leaves room for
            // the halo's outer distance of 11.5. A larger glow would be cut off at the image edge.
            const float d = sdf::Box(p, {}, {78.0f, 78.0f}, 30.0f);
            Color col = locked ? Color{} : neon.WithAlpha(0.6f * sdf::Halo(d, 4.0f, 11.5f));
            const float t = sdf::Clamp01((p.y + 78.0f) / 156.0f);
            const Color fill = locked ? Mix(Color::Hex(0x141026), Color::Hex(0x211A3C), t)
                                      : Mix(Color::Hex(0x0B1A3A), Color::Hex(0x16305C), t);
            col = Over(fill.WithAlpha(0.95f * sdf::Cover(d, px)), col);
            // Inner glow along the edge and a thin neon rim.
            const float inner = std::exp(std::min(0.0f, d) / 9.0f) * sdf::Cover(d, px);
            col = Over(neon.WithAlpha((locked ? 0.15f : 0.35f) * inner), col);
            const Color rim = locked ? neon : Mix(neon, kWhite, 0.4f);
            col = Over(rim.WithAlpha(sdf::Cover(std::fabs(d + 2.5f) - 2.2f, px)), col);
            // A soft top sheen gives the tile some volume.
            const float sheen = sdf::Cover(sdf::Box(p, {0.0f, 50.0f}, {62.0f, 18.0f}, 18.0f), px);
            col = Over(kWhite.WithAlpha((locked ? 0.03f : 0.07f) * sheen), col);
            return col;
        },
        3);
    return c;
}

Canvas Coin() {
    Canvas c(64, 64);
    c.Paint(
        [](Vec2 p, float px) {
            const float d = sdf::Circle(p, {}, 26.0f);
            Color col = Color::Hex(palette::kGold).WithAlpha(0.6f * sdf::Halo(d, 2.5f, 5.5f));
            // The gradient runs diagonally, lightest towards the upper left: the centre gives 0.5,
            // and the point (-10, 20) gives (20 + 4 + 26) / 52 = 0.96. Ring, face and star share
            // it, so they look lit from one side.
            const float t = sdf::Clamp01((p.y - p.x * 0.4f + 26.0f) / 52.0f);
            col = Over(Mix(Color::Hex(0xC0540A), Color::Hex(0xFFB020), t).WithAlpha(sdf::Cover(d, px)), col);
            const float face = sdf::Circle(p, {}, 20.5f);
            col =
                Over(Mix(Color::Hex(0xFF9A1A), Color::Hex(0xFFE676), t).WithAlpha(sdf::Cover(face, px)), col);
            static const std::vector<Vec2> star = sdf::StarPoints({0.0f, -0.6f}, 13.0f, 5.6f, 5, 0.0f);
            // The star is swollen by 0.8 px to round its tips, and the dark layer below by 1.2 px
            // more, so a thin outline shows around the light star.
            const float s = sdf::Polygon(p, star) - 0.8f;
            col = Over(Color::Hex(0xC0540A).WithAlpha(0.8f * sdf::Cover(s - 1.2f, px)), col);
            col = Over(Mix(Color::Hex(0xFFE070), Color::Hex(0xFFFBE0), t).WithAlpha(sdf::Cover(s, px)), col);
            // Radius 23.3 is about midway between the face at 20.5 and the coin's edge at 26, so
            // the glint lies on the raised ring.
            const float glint = sdf::Arc(p, {}, 23.3f, 1.9f, 0.9f, 1.1f);
            return Over(kWhite.WithAlpha(0.7f * sdf::Cover(glint, px)), col);
        },
        4);
    return c;
}

// A dark rounded panel with a neon rim: an outer glow, a flat fill (so a stretched middle matches
// the corners exactly), an inner glow along the rim and a bright rim line.
struct RimmedPanelLook {
    int width, height;
    // Half the panel's size, measured from the centre. The space left to the canvas edge must hold
    // glowOuter, or the halo is cut off.
    Vec2 half;
    float radius;
    Color rim;
    Color fill;
    float glow, glowInner, glowOuter;      // outer glow: strength, halo distances
    float innerGlow, innerFalloff;         // glow inside the rim
    float lineWhite, lineInset, lineHalf;  // rim line: whiteness, distance inside the edge, half width
};

Canvas RimmedPanel(const RimmedPanelLook& k) {
    Canvas c(k.width, k.height);
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = sdf::Box(p, {}, k.half, k.radius);
            Color col = k.rim.WithAlpha(k.glow * sdf::Halo(d, k.glowInner, k.glowOuter));
            // Multiplies by the fill's own alpha, so a translucent panel colour keeps its opacity,
            // such as 0.92 for Panel, while its edge is smoothed.
            col = Over(k.fill.WithAlpha(k.fill.a * sdf::Cover(d, px)), col);
            col = Over(k.rim.WithAlpha(k.innerGlow * std::exp(std::min(0.0f, d) / k.innerFalloff) *
                                       sdf::Cover(d, px)),
                       col);
            // The line covers lineInset plus and minus lineHalf inside the edge. Panel's 2.0 and
            // 1.8 give 0.2 to 3.8 px, so the rim never crosses the outline.
            col = Over(Mix(k.rim, kWhite, k.lineWhite)
                           .WithAlpha(sdf::Cover(std::fabs(d + k.lineInset) - k.lineHalf, px)),
                       col);
            return col;
        },
        3);
    return c;
}

Canvas Panel() {
    // The margin is 128 - 104 = 24 px, just enough for the glow's 23.5. With the 44 px radius the
    // corners end 68 px in, inside the 72 px border set in AddUiArt; change these numbers
    // together.
    return RimmedPanel({256,
                        256,
                        {104.0f, 104.0f},
                        44.0f,
                        Color::Hex(0xC45CFF),
                        Color::Hex(0x0E0A24, 0.92f),
                        0.5f,
                        6.0f,
                        23.5f,
                        0.22f,
                        8.0f,
                        0.35f,
                        2.0f,
                        1.8f});
}

// The more-apps strip's background: a dark ink bar with a cyan neon rim, nine-sliced so the
// rounded ends keep their size however wide the strip is.
Canvas PanelMoreApps() {
    // The margin is 12 px on every side for a glow of 11. Adding the 26 px radius gives 38, which
    // fits the 40 px border set in AddUiArt.
    return RimmedPanel({160,
                        96,
                        {68.0f, 36.0f},
                        26.0f,
                        Color::Hex(palette::kCyan),
                        Color::Hex(0x0B0F1A, 0.9f),
                        0.45f,
                        4.0f,
                        11.0f,
                        0.18f,
                        6.0f,
                        0.3f,
                        1.5f,
                        1.4f});
}

// Bright tintable pill or disc: light top, darker lip at the bottom, a glossy band, soft glow.
Color ButtonPixel(float d, float yNorm, float px) {
    // The outer distance of 11.5 fits because both callers leave 12 px between their shape and the
    // canvas edge.
    Color col = kWhite.WithAlpha(0.35f * sdf::Halo(d, 4.0f, 11.5f));
    col = Over(Color::Gray(0.55f).WithAlpha(sdf::Cover(d, px)), col);
    const Color face = Mix(Color::Gray(0.80f), Color::Gray(1.0f), sdf::Clamp01(yNorm));
    // Insets the face by 5 px all round, which leaves the mid-grey layer visible as a rim.
    col = Over(face.WithAlpha(sdf::Cover(d + 5.0f, px)), col);
    return col;
}

Canvas Button() {
    // 9-slice: the 64 px borders hold the whole rounded ends; the middle stretches.
    Canvas c(256, 144);
    c.Paint(
        [](Vec2 p, float px) {
            const float d = sdf::Box(p, {}, {116.0f, 60.0f}, 60.0f);
            // The lip is offset downward: the face sits 5 px above the bottom edge.
            const float face = sdf::Box(p, {0.0f, 2.5f}, {116.0f, 57.5f}, 57.5f);
            Color col = ButtonPixel(d, (p.y + 60.0f) / 120.0f, px);
            const float gloss = sdf::Box(p, {0.0f, 28.0f}, {96.0f, 18.0f}, 18.0f);
            // Multiplying the two covers intersects the shapes, so the gloss cannot spill past the
            // rounded ends of the face.
            col = Over(kWhite.WithAlpha(0.25f * sdf::Cover(gloss, px) * sdf::Cover(face, px)), col);
            return col;
        },
        3);
    return c;
}

Canvas ButtonRound() {
    Canvas c(160, 160);
    c.Paint(
        [](Vec2 p, float px) {
            const float d = sdf::Circle(p, {}, 68.0f);
            Color col = ButtonPixel(d, (p.y + 68.0f) / 136.0f, px);
            // No clipping is needed here: the ellipse reaches at most about 57 px from the centre,
            // while the face extends to 68 - 5 = 63.
            const float gloss = sdf::Ellipse(p, {0.0f, 32.0f}, {44.0f, 22.0f});
            col = Over(kWhite.WithAlpha(0.25f * sdf::Cover(gloss, px)), col);
            return col;
        },
        3);
    return c;
}

Canvas PowerSegment() {
    Canvas c(48, 20);
    c.Paint(
        [](Vec2 p, float px) {
            const float d = sdf::Box(p, {}, {21.0f, 7.5f}, 5.0f);
            // The margins are only 3 px at the ends and 2.5 px above and below, hence the short
            // halo of 2.
            Color col = kWhite.WithAlpha(0.4f * sdf::Halo(d, 1.0f, 2.0f));
            const Color face = Mix(Color::Gray(0.82f), kWhite, sdf::Clamp01((p.y + 7.5f) / 15.0f));
            return Over(face.WithAlpha(sdf::Cover(d, px)), col);
        },
        4);
    return c;
}

Canvas PowerFill() {
    // Scaled along x from its left edge: a bar that brightens towards the strong end.
    Canvas c(256, 24);
    c.Paint(
        [](Vec2 p, float px) {
            const float d = sdf::Box(p, {}, {126.0f, 10.0f}, 10.0f);
            const float t = sdf::Clamp01((p.x + 126.0f) / 252.0f);
            // 1 on the long axis and 0 at the top and bottom edges. With t it gives the mix
            // weight: the axis at the right end gets 0.4 + 0.6 = 1, full white, while the rim at
            // the left end stays at grey 0.75.
            const float core = 1.0f - std::fabs(p.y) / 10.0f;
            const Color face = Mix(Color::Gray(0.75f), kWhite, 0.4f * t + 0.6f * core);
            return face.WithAlpha((0.7f + 0.3f * t) * sdf::Cover(d, px));
        },
        4);
    return c;
}

Canvas Arrow() {
    Canvas c(64, 160);
    c.Paint(
        [](Vec2 p, float px) {
            const std::vector<Vec2> head = {{-22.0f, 26.0f}, {22.0f, 26.0f}, {0.0f, 68.0f}};
            const float dHead = sdf::Polygon(p, head) - 3.0f;
            // The shaft runs from y = -78 to 26 and the swollen head starts at 23, so they overlap
            // and the union has no gap.
            const float dShaft = sdf::Box(p, {0.0f, -26.0f}, {7.0f, 52.0f}, 7.0f);
            const float d = sdf::Union(dHead, dShaft);
            // Fades in from the tail, so the arrow seems to grow out of the ball.
            const float t = sdf::Clamp01((p.y + 78.0f) / 130.0f);
            // Eases out, so the arrow becomes solid early: t = 0.5 already gives 0.75. At and
            // below y = -78 it is 0, so the halo needs no room under the tail.
            const float fade = t * (2.0f - t);
            Color col = kWhite.WithAlpha(0.5f * fade * sdf::Halo(d, 2.5f, 6.5f));
            return Over(Mix(Color::Gray(0.85f), kWhite, t).WithAlpha(fade * sdf::Cover(d, px)), col);
        },
        3);
    return c;
}

Canvas HintHand() {
    Canvas c(160, 160);
    c.Paint(
        [](Vec2 p, float px) {
            // Moves the sample point instead of the hand, so the effect is inverted: turning p
            // counter-clockwise tilts the hand clockwise by about 10 degrees. The fingertip at q =
            // (-12, 61.5) lands near p = (-0.8, 68.7), almost on the image's vertical axis.
            const Vec2 q = (p - Vec2(0.0f, 6.0f)).Rotated(0.18f);
            // Palm, pointing index finger, three folded fingers and the thumb, smoothly joined.
            float d = sdf::Box(q, {6.0f, -26.0f}, {28.0f, 30.0f}, 14.0f);
            d = sdf::SmoothUnion(d, sdf::Capsule(q, {-12.0f, -6.0f}, {-12.0f, 52.0f}, 9.5f), 5.0f);
            d = sdf::SmoothUnion(d, sdf::Capsule(q, {6.0f, 2.0f}, {8.0f, 14.0f}, 9.0f), 4.0f);
            d = sdf::SmoothUnion(d, sdf::Capsule(q, {22.0f, -2.0f}, {24.0f, 9.0f}, 8.5f), 4.0f);
            d = sdf::SmoothUnion(d, sdf::Capsule(q, {35.0f, -8.0f}, {36.0f, 1.0f}, 7.5f), 4.0f);
            d = sdf::SmoothUnion(d, sdf::Capsule(q, {-18.0f, -30.0f}, {-36.0f, -8.0f}, 8.5f), 5.0f);
            // Creases between the folded fingers.
            const float crease = std::min({sdf::Segment(q, {-2.0f, 4.0f}, {-2.0f, 16.0f}),
                                           sdf::Segment(q, {14.0f, 0.0f}, {15.0f, 12.0f}),
                                           sdf::Segment(q, {29.0f, -4.0f}, {30.0f, 6.0f})}) -
                                 1.2f;
            // Kept out of the smooth union so it stays a crisp separate band. Its top at y = -54
            // overlaps the palm's bottom at -56, and it is painted last to cover that joint.
            const float cuff = sdf::Box(q, {6.0f, -62.0f}, {26.0f, 8.0f}, 4.0f);
            // Swelling the minimum of both distances by 4 px gives hand and cuff one common
            // outline, and the glow starts from that outline.
            Color col =
                Color::Hex(palette::kCyan).WithAlpha(0.45f * sdf::Halo(std::min(d, cuff) - 4.0f, 3.5f, 8.5f));
            col = Over(Color::Hex(0x1A1238).WithAlpha(sdf::Cover(std::min(d, cuff) - 4.0f, px)), col);
            const Color skin = Mix(Color::Hex(0xD8D2FF), kWhite, sdf::Clamp01((q.y + 40.0f) / 80.0f));
            col = Over(skin.WithAlpha(sdf::Cover(d, px)), col);
            col =
                Over(Color::Hex(0x8A7FD0).WithAlpha(0.8f * sdf::Cover(crease, px) * sdf::Cover(d + 2.0f, px)),
                     col);
            col = Over(Color::Hex(palette::kCyan).WithAlpha(sdf::Cover(cuff, px)), col);
            return col;
        },
        3);
    return c;
}

}  // namespace

void AddUiArt(SpriteSet& set) {
    set.Add(Ui("StarFilled"), StarFilled());
    set.Add(Ui("StarEmpty"), StarEmpty());
    set.Add(Ui("Lock"), Lock());
    set.Add(Ui("LevelIcon"), LevelIcon(false));
    set.Add(Ui("LevelIconLocked"), LevelIcon(true));
    set.Add(Ui("Coin"), Coin());
    SpriteInfo panel = Ui("Panel");
    // 72 px on each side of the 256 px image leaves a 112 px middle to stretch. That deep inside,
    // the inner glow has faded to almost nothing, so the stretched part looks flat.
    panel.border = std::array<int, 4>{72, 72, 72, 72};
    set.Add(std::move(panel), Panel());
    SpriteInfo button = Ui("Button");
    // The larger value belongs to the ends: 12 px margin plus the 60 px radius is 72, which fits
    // in 76. The 64 px borders leave 144 - 128 = 16 px of height to stretch.
    button.border = std::array<int, 4>{76, 64, 76, 64};
    set.Add(std::move(button), Button());
    set.Add(Ui("ButtonRound"), ButtonRound());
    SpriteInfo moreApps = Ui("panel_moreApps");
    moreApps.border = std::array<int, 4>{40, 40, 40, 40};
    set.Add(std::move(moreApps), PanelMoreApps());
    set.Add(Ui("PowerSegment"), PowerSegment());
    SpriteInfo fill = Ui("PowerFill");
    // Puts the pivot on the left edge, so scaling x lengthens the bar to the right only.
    fill.pivot = {0.0f, 0.5f};
    set.Add(std::move(fill), PowerFill());
    SpriteInfo arrow = Ui("Arrow");
    arrow.pivot = {0.5f, 0.0f};
    set.Add(std::move(arrow), Arrow());
    set.Add(Ui("HintHand"), HintHand());
}

}  // namespace assetgen

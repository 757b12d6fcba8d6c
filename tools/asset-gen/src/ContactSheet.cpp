/*
 * Builds two pictures for judging the sprite set by eye. One lays out each sprite in a grid cell;
 * the other composes a mock game screen from sprites looked up by name. Both draw back to front
 * onto a Canvas and use additive blending for glowing pieces. Trail strips go through TintedTrail
 * first, since their gradient is kept as data beside the image.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

namespace {

// Ten columns of 176 pixels make the sheet 1760 pixels wide.
constexpr int kCellSize = 176;
constexpr int kColumns = 10;

// A name the set does not have draws nothing, so a partial set still gives a preview.
void Put(Canvas& dst, const SpriteSet& set, const std::string& name, float x, float y, float w, float h,
         Blend blend = Blend::Over, float opacity = 1.0f) {
    if (const Sprite* s = set.Find(name)) dst.Draw(s->image, x, y, w, h, blend, opacity);
}

// A trail strip with its gradient applied, as a trail renderer would colour it.
Canvas TintedTrail(const Sprite& trail) {
    // The trail must carry both a start and an end colour; they are dereferenced without a check.
    const Canvas& src = trail.image;
    Canvas out(src.Width(), src.Height());
    const auto& s = *trail.info.colorStart;
    const auto& e = *trail.info.colorEnd;
    out.Paint(
        [&](Vec2 p, float) {
            // Undoes Paint's centred coordinates: in a strip 64 wide, pixel 0 has p.x = -31.5, and
            // adding 32 gives 0.5, which floors to 0.
            const int x = static_cast<int>(std::floor(p.x + src.Width() * 0.5f));
            const int y = static_cast<int>(std::floor(src.Height() * 0.5f - p.y));
            const Color c = src.At(x, y);
            // u runs from the left end to the right, taken at pixel centres. Halfway between
            // channel values 200 and 100 the factor is 150 / 255, about 0.59.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(src.Width());
            const float k[4] = {(s[0] + (e[0] - s[0]) * u) / 255.0f, (s[1] + (e[1] - s[1]) * u) / 255.0f,
                                (s[2] + (e[2] - s[2]) * u) / 255.0f, (s[3] + (e[3] - s[3]) * u) / 255.0f};
            return Color{c.r * k[0], c.g * k[1], c.b * k[2], c.a * k[3]};
        },
        1);
    return out;
}

}  // namespace

Canvas ContactSheet(const SpriteSet& set) {
    const int count = static_cast<int>(set.All().size());
    // Rounds up: 23 sprites need (23 + 9) / 10 = 3 rows. An empty set gives 0 rows, which Canvas
    // raises to a height of one pixel.
    const int rows = (count + kColumns - 1) / kColumns;
    Canvas sheet(kColumns * kCellSize, rows * kCellSize);
    sheet.Fill(Color::Hex(0x08081A));
    for (int i = 0; i < count; ++i) {
        const Sprite& s = set.All()[i];
        const float cx = static_cast<float>((i % kColumns) * kCellSize);
        const float cy = static_cast<float>((i / kColumns) * kCellSize);
        // A faint cell frame, then the sprite at its own size or shrunk to fit.
        Canvas frame(kCellSize - 8, kCellSize - 8);
        frame.Paint(
            [](Vec2 p, float px) {
                const float d =
                    sdf::Box(p, {}, {(kCellSize - 8) * 0.5f - 1.0f, (kCellSize - 8) * 0.5f - 1.0f}, 8.0f);
                return Color::Hex(0x1A1840, 0.6f * sdf::Cover(d, px));
            },
            1);
        sheet.Draw(frame, cx + 4, cy + 4, kCellSize - 8, kCellSize - 8, Blend::Over);
        float w = static_cast<float>(s.image.Width());
        float h = static_cast<float>(s.image.Height());
        // The cap at 1 keeps small sprites at their own size. A 320 x 160 image gets 160 / 320 =
        // 0.5 and is drawn at 160 x 80.
        const float fit = std::min(1.0f, (kCellSize - 16.0f) / std::max(w, h));
        w *= fit;
        h *= fit;
        const Blend blend = (s.info.kind == "tile" || s.info.kind == "striker" || s.info.kind == "piece")
                                ? Blend::Add
                                : Blend::Over;
        if (s.info.kind == "trail") {
            const Canvas tinted = TintedTrail(s);
            // Trails ignore the fitted size and are stretched to a band of 160 x 32 in the middle
            // of the cell.
            sheet.Draw(tinted, cx + 8, cy + kCellSize * 0.5f - 16, kCellSize - 16, 32, Blend::Add);
        } else {
            sheet.Draw(s.image, cx + (kCellSize - w) * 0.5f, cy + (kCellSize - h) * 0.5f, w, h, blend);
        }
    }
    return sheet;
}

// Drawing order is the layering here: backdrop, cells, decorations, pieces, then the interface.
// Moving a call changes what covers what.
Canvas BoardPreview(const SpriteSet& set) {
    constexpr int kW = 540, kH = 960;
    constexpr float kUnit = 52.0f;  // pixels per world unit on this mock screen
    Canvas c(kW, kH);
    Put(c, set, "Backdrop", 0, 0, kW, kH);

    // A 9 x 12 board: a cyan outer wall, magenta and amber inner walls, floors in between.
    constexpr int kCols = 9, kRows = 12;
    // Centres the board: 9 cells of 52 pixels are 468, leaving 36 on each side. Its 12 rows end at
    // y = 774, above the level icons at 810.
    const float ox = (kW - kCols * kUnit) * 0.5f;
    const float oy = 150.0f;
    auto cell = [&](int x, int y, const std::string& name) {
        Put(c, set, name, ox + x * kUnit, oy + y * kUnit, kUnit, kUnit, Blend::Add);
    };
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols; ++x) {
            // These four conditions do not overlap, so the order of the chain below does not
            // affect the result.
            const bool border = x == 0 || y == 0 || x == kCols - 1 || y == kRows - 1;
            const bool inner1 = y == 4 && x >= 1 && x <= 5;
            const bool inner2 = x == 6 && y >= 7 && y <= 9;
            const bool lime = y == 8 && x >= 2 && x <= 3;
            if (border) {
                cell(x, y, "Wall_Cyan");
            } else if (inner1) {
                cell(x, y, "Wall_Magenta");
            } else if (inner2) {
                cell(x, y, "Wall_Amber");
            } else if (lime) {
                cell(x, y, "Wall_Lime");
            } else {
                // The floor takes the colour of its region: magenta above the wall in row 4, amber
                // right of column 6, cyan elsewhere.
                cell(x, y, y < 4 ? "Floor_Magenta" : (x > 6 ? "Floor_Amber" : "Floor_Cyan"));
            }
        }
    }
    // These cells already hold a floor tile, and the additive blend puts the decoration's light on
    // top of it.
    cell(2, 2, "Deco_Star");
    cell(6, 2, "Deco_Dots");
    cell(3, 6, "Deco_Grid");
    cell(4, 10, "Deco_Arrow");
    cell(5, 10, "SpeedPad");
    cell(7, 6, "Deco_Dots");

    // Places a sprite by its centre, in cells from the board's top left corner, at its true world
    // size: 200 pixels at 100 per unit are 2 units, or 104 pixels here.
    auto at = [&](const std::string& name, float wx, float wy, Blend blend = Blend::Add) {
        const Sprite* s = set.Find(name);
        if (!s) return;
        const float w = s->image.Width() / static_cast<float>(s->info.ppu) * kUnit;
        const float h = s->image.Height() / static_cast<float>(s->info.ppu) * kUnit;
        c.Draw(s->image, ox + wx * kUnit - w * 0.5f, oy + wy * kUnit - h * 0.5f, w, h, blend);
    };
    at("Target", 6.5f, 2.0f);
    at("ObstacleRight", 3.0f, 6.0f);
    at("ObstacleLeft", 5.5f, 3.0f);
    if (const Sprite* trail = set.Find("Trail2_100")) {
        const Canvas t = TintedTrail(*trail);
        // Drawn mirrored by hand: u = 0 belongs at the ball, which sits at the right end here.
        Canvas flipped(t.Width(), t.Height());
        flipped.Paint(
            [&](Vec2 p, float) {
                // Only x is mirrored: in a strip 64 wide, pixel 0 reads pixel 63.
                const int x = static_cast<int>(std::floor(t.Width() * 0.5f - p.x));
                const int y = static_cast<int>(std::floor(t.Height() * 0.5f - p.y));
                return t.At(x, y);
            },
            1);
        // Spans 1.2 to 4.2 cells across and is centred on 10.5, since 0.22 is half its height. The
        // ball drawn next sits at 4.2, over the strip's right end.
        c.Draw(flipped, ox + 1.2f * kUnit, oy + 10.5f * kUnit - 0.22f * kUnit, 3.0f * kUnit, 0.44f * kUnit,
               Blend::Add);
    }
    at("Striker7_1000", 4.2f, 10.5f);
    at("Striker1_Free", 2.0f, 7.0f);
    // The aiming arrow is an interface sprite (ppu 1): place it by pixels above the ball.
    Put(c, set, "Arrow", ox + 2.0f * kUnit - 16.0f, oy + 7.0f * kUnit - 100.0f, 32.0f, 80.0f);

    // Interface strip: coins, power bar, a few level icons and buttons.
    Put(c, set, "Coin", 24, 40, 48, 48);
    for (int i = 0; i < 7; ++i) {
        const Sprite* seg = set.Find("PowerSegment");
        if (!seg) break;
        Canvas tinted(seg->image.Width(), seg->image.Height());
        // The hue falls from 0.33 (green) to 0 (red) over the seven segments; the middle one, at
        // 0.165, is close to yellow.
        const Color tint = Color::Hsv(0.33f - 0.33f * i / 6.0f, 0.85f, 1.0f);
        tinted.Paint(
            [&](Vec2 p, float) {
                const int x = static_cast<int>(std::floor(p.x + seg->image.Width() * 0.5f));
                const int y = static_cast<int>(std::floor(seg->image.Height() * 0.5f - p.y));
                const Color s = seg->image.At(x, y);
                // The first five segments are lit and the last two dimmed to 0.3, showing the bar
                // partly filled.
                return Color{s.r * tint.r, s.g * tint.g, s.b * tint.b, s.a * (i < 5 ? 1.0f : 0.3f)};
            },
            1);
        // A step of 32 with a width of 30 leaves a gap of 2 pixels between segments.
        c.Draw(tinted, 300 + i * 32.0f, 52, 30, 13, Blend::Over);
    }
    Put(c, set, "LevelIcon", 40, 810, 90, 90);
    Put(c, set, "LevelIcon", 150, 810, 90, 90);
    Put(c, set, "LevelIconLocked", 260, 810, 90, 90);
    // Centred on the locked icon: 260 + (90 - 48) / 2 = 281, and likewise 831 down.
    Put(c, set, "Lock", 281, 831, 48, 48);
    // Three stars of 26 pixels take 78 of the icon's 90, so starting at 46 leaves 6 on either
    // side.
    for (int i = 0; i < 3; ++i) Put(c, set, i < 2 ? "StarFilled" : "StarEmpty", 46 + i * 26.0f, 878, 26, 26);
    for (int i = 0; i < 3; ++i) Put(c, set, "StarEmpty", 156 + i * 26.0f, 878, 26, 26);
    Put(c, set, "ButtonRound", 380, 810, 80, 80);
    Put(c, set, "IconReplay", 396, 824, 48, 48);
    Put(c, set, "HintHand", 440, 620, 80, 80);
    return c;
}

}  // namespace assetgen

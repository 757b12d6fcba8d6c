/*
 * Paints the icon for one pixel size back to front: tile and rim, then the trail, then the target
 * and the striker on top. Lengths are fractions of the size, so the layout is the same at each
 * resolution. The writer repeats this for the listed sizes and saves each result in its own
 * folder. A sprite missing from the set is left out without an error.
 */
#include "AppIcon.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Palette.h"
#include "Sdf.h"

namespace assetgen {

Canvas AppIcon(const SpriteSet& set, int size) {
    Canvas c(size, size);
    const float s = static_cast<float>(size);
    const float half = s * 0.5f;
    // The tile: a rounded square of deep ink with a faint violet rim.
    const Color ink = Color::Hex(palette::kInk);
    const Color rim = Color::Hex(palette::kViolet);
    c.Paint(
        [&](Vec2 p, float px) {
            const float d = sdf::Box(p, {0, 0}, {half * 0.94f, half * 0.94f}, s * 0.2f);
            const float inside = sdf::Cover(d, px);
            // The rim is the band of d from -0.024 s to 0, about 12 pixels wide at size 512.
            const float edge = sdf::Cover(std::fabs(d + s * 0.012f) - s * 0.012f, px);
            Color col =
                Mix(ink, Color::Hex(0x05020A), std::clamp(-p.y / s + 0.5f, 0.0f, 1.0f)).WithAlpha(inside);
            return Over(rim.WithAlpha(0.8f * edge), col);
        },
        2);
    // The goal up right, the ball down left with its streak towards it.
    if (const Sprite* trail = set.Find("Trail1_Free")) {
        const float len = s * 0.5f, wide = s * 0.11f;
        // At size 16 the strip is 1.76 pixels wide, which truncates to a single row.
        Canvas strip(static_cast<int>(len), std::max(1, static_cast<int>(wide)));
        strip.Draw(trail->image, 0, 0, len, wide, Blend::Over);
        // The strip lies along x; draw it turned by 45 degrees by sampling it in a rotated frame.
        const float k = std::sqrt(0.5f);
        c.Paint(
            [&](Vec2 p, float) {
                // p has y up, so u grows towards the upper right, where the target sits.
                const float u = (p.x * k + p.y * k) + len * 0.5f - s * 0.02f;  // along the diagonal
                const float v = (-p.x * k + p.y * k) + wide * 0.5f;
                if (u < 0 || v < 0 || u >= len || v >= wide) return Color{};
                float px4[4];
                strip.SamplePremultiplied(u, v, px4);
                float a = px4[3];
                // Paint multiplies by alpha again, so the sample is divided back to straight
                // colour; the test avoids dividing by zero.
                return a > 0 ? Color{px4[0] / a, px4[1] / a, px4[2] / a, a * 0.9f} : Color{};
            },
            1, Blend::Add);
    }
    if (const Sprite* target = set.Find("Target"))
        c.Draw(target->image, s * 0.42f, s * 0.06f, s * 0.52f, s * 0.52f, Blend::Over);
    if (const Sprite* striker = set.Find("Striker1_Free"))
        c.Draw(striker->image, s * 0.12f, s * 0.56f, s * 0.32f, s * 0.32f, Blend::Over);
    return c;
}

const std::vector<int>& AppIconSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

// Stops at the first failure with the reason in error; icons already written stay on disk.
bool WriteAppIcons(const SpriteSet& set, const std::string& dir, const std::string& name,
                   std::string& error) {
    namespace fs = std::filesystem;
    for (int n : AppIconSizes()) {
        fs::path folder = fs::path(dir) / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create " + folder.string() + ": " + ec.message();
            return false;
        }
        if (!AppIcon(set, n).SavePng((folder / (name + ".png")).string(), error)) return false;
    }
    return true;
}

}  // namespace assetgen

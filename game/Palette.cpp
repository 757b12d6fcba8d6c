#include "game/Palette.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Graphics.h"

namespace {

// Okabe and Ito's colour-blind-safe set, as sRGB.
constexpr engine::Color kVermillion{0.835f, 0.369f, 0.f, 1};
constexpr engine::Color kOrange{0.902f, 0.624f, 0.f, 1};
constexpr engine::Color kYellow{0.941f, 0.894f, 0.259f, 1};
constexpr engine::Color kBluishGreen{0.f, 0.620f, 0.451f, 1};
constexpr engine::Color kSkyBlue{0.337f, 0.706f, 0.914f, 1};
constexpr engine::Color kBlue{0.f, 0.447f, 0.698f, 1};
constexpr engine::Color kReddishPurple{0.8f, 0.475f, 0.655f, 1};

// Below this saturation a tint is a grey, a white or an ink and is left alone.
constexpr float kGreySaturation = 0.3f;

bool g_safe = false;

}  // namespace

const std::array<engine::Color, 7>& Palette::SafeColours() {
    static const std::array<engine::Color, 7> colours = {kVermillion, kOrange, kYellow,       kBluishGreen,
                                                         kSkyBlue,    kBlue,   kReddishPurple};
    return colours;
}

engine::Color Palette::Safe(engine::Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    if (mx <= 0 || (mx - mn) / mx < kGreySaturation) return c;
    float d = mx - mn, hue;
    if (mx == c.r)
        hue = 60 * std::fmod((c.g - c.b) / d + 6, 6.f);
    else if (mx == c.g)
        hue = 60 * ((c.b - c.r) / d + 2);
    else
        hue = 60 * ((c.r - c.g) / d + 4);
    engine::Color to = hue < 25 || hue >= 345 ? kVermillion
                       : hue < 50             ? kOrange
                       : hue < 75             ? kYellow
                       : hue < 165            ? kBluishGreen
                       : hue < 215            ? kSkyBlue
                       : hue < 265            ? kBlue
                                              : kReddishPurple;
    // The tint's own brightness (value) scales the safe colour: dim slots stay dim.
    return {to.r * mx, to.g * mx, to.b * mx, c.a};
}

void Palette::Apply(bool safe) {
    g_safe = safe;
    engine::Graphics::SetTintMap(safe ? &Palette::Safe : nullptr);
}

bool Palette::colourSafe() {
    return g_safe;
}

#pragma once
// The two palettes of the interface and glow tints.
//
// The game's own palette tells apart buttons, switches, pads and power segments by hue (cyan,
// lime, magenta, amber, violet, green to red). The colour-safe palette moves every saturated
// tint to the nearest of seven colours chosen to stay apart under protanopia, deuteranopia and
// tritanopia (the Okabe-Ito set: vermillion, orange, yellow, bluish green, sky blue, blue,
// reddish purple), keeping its brightness; greys, whites and near-greys stay as they are. Where a
// meaning rides on colour alone the screens add a second cue in that palette (the power meter's
// segments grow in height). The mapping is installed as the engine's tint map, so it reaches
// every sprite, image and text tint drawn.
#include <array>

#include "engine/Math.h"

class Palette {
  public:
    /// The colour-safe colours at full brightness.
    static const std::array<engine::Color, 7>& SafeColours();
    /// A tint in the colour-safe palette (alpha kept).
    static engine::Color Safe(engine::Color tint);
    /// Installs the colour-safe tint map, or removes it.
    static void Apply(bool colourSafe);
    static bool colourSafe();
};

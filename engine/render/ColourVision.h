#pragma once
// Colour-vision deficiency simulation and colour distance, for checking palettes and screenshots.
//
// Simulation: the matrices of Machado, Oliveira and Fernandes (2009, "A physiologically-based
// model for simulation of color vision deficiency"), severity 1.0, applied to linear RGB (sRGB
// decoded first, encoded again after). Distance: CIE76 delta E between CIELAB colours (D65);
// about 2 is just noticeable, over 10 reads as a different colour at a glance.
#include <array>

#include "engine/Math.h"

namespace engine {

enum class ColourDeficiency { None, Protanopia, Deuteranopia, Tritanopia };

class ColourVision {
  public:
    static constexpr std::array<ColourDeficiency, 3> kDeficiencies = {
        ColourDeficiency::Protanopia, ColourDeficiency::Deuteranopia, ColourDeficiency::Tritanopia};
    static const char* Name(ColourDeficiency d);

    /// The colour as seen with the deficiency (alpha kept).
    static Color Simulate(Color c, ColourDeficiency d);
    /// CIE76 delta E between two colours (alpha ignored).
    static float DeltaE(Color a, Color b);
    /// CIELAB lightness, 0..100.
    static float Lightness(Color c);
};

}  // namespace engine

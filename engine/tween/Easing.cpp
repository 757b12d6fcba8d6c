/*
 * Maps linear progress to eased progress with one closed formula per curve, keeping no state; a
 * NaN input counts as 0.
 */
#include "engine/tween/Easing.h"

#include <cmath>

#include "engine/Math.h"

namespace engine {

float Easing::Evaluate(Ease ease, float t) {
    // The ends are exact, whatever rounding the formulas would give.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::SineIn:
            return 1 - std::cos(t * kPi / 2);
        case Ease::SineOut:
            return std::sin(t * kPi / 2);
        case Ease::SineInOut:
            return (1 - std::cos(t * kPi)) / 2;
        case Ease::QuadIn:
            return t * t;
        case Ease::QuadOut:
            return 1 - (1 - t) * (1 - t);
        case Ease::QuadInOut:
            // The second half mirrors the first, and both meet at 0.5. For t = 0.75: 1 - 0.5^2 / 2
            // = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::CubicIn:
            return t * t * t;
        case Ease::CubicOut:
            return 1 - std::pow(1 - t, 3.f);
        case Ease::CubicInOut:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::BackOut: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            // At t = 0.5 this is 1 - 0.338 + 0.425, about 1.088, so already past the end.
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        }
        case Ease::ElasticOut: {
            constexpr float c4 = 2 * kPi / 3;
            // The 0.75 shift makes the sine -1 at t = 0, where the curve starts from 0.
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

}  // namespace engine

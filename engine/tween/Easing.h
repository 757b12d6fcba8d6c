#pragma once
// Easing curves: progress t in [0, 1] to eased progress, 0 at 0 and exactly 1 at 1. BackOut and
// ElasticOut overshoot 1 on the way.
namespace engine {

enum class Ease {
    Linear,
    SineIn,     // 1 - cos(t * pi / 2)
    SineOut,    // sin(t * pi / 2)
    SineInOut,  // (1 - cos(t * pi)) / 2
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,  // 1 - (1 - t)^3
    CubicInOut,
    BackOut,     // overshoots by about 10 % before settling
    ElasticOut,  // springs past the end and settles
};

class Easing {
  public:
    /// t outside [0, 1] is clamped.
    static float Evaluate(Ease ease, float t);
};

}  // namespace engine

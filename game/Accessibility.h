#pragma once
// The accessibility settings, kept in the preference store under keys of their own (integers,
// 1 on, anything else off; absent means off):
//   "ColourSafePalette"  the second palette: interface and glow tints moved off the red-green axis,
//                        and the power meter told by height and brightness as well as colour
//   "ReducedMotion"      no camera shake, no bursts, slower pulses, shorter tweens
//   "LargerText"         every text one step (kTextStep) larger; labels still fit their places
// Apply() hands them to the engine (text size, tween durations, looping animations, tint map);
// the app runs it at every start and each setter runs it after saving. Screens built afterwards
// read the palette; the open screen is rebuilt by whoever changed it.
#include <string>

class Accessibility {
  public:
    static inline const std::string COLOUR_SAFE_PALETTE = "ColourSafePalette";
    static inline const std::string REDUCED_MOTION = "ReducedMotion";
    static inline const std::string LARGER_TEXT = "LargerText";

    /// One step of text size.
    static constexpr float kTextStep = 1.2f;
    /// With reduced motion: tweens take this share of their time, looping animations run at
    /// this speed.
    static constexpr float kReducedTweenScale = 0.5f;
    static constexpr float kReducedLoopSpeed = 0.35f;

    static bool colourSafePalette();
    static bool reducedMotion();
    static bool largerText();
    static void SetColourSafePalette(bool on);
    static void SetReducedMotion(bool on);
    static void SetLargerText(bool on);

    /// Sets the engine's knobs from the stored settings.
    static void Apply();
};

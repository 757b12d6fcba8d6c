#pragma once
// Frame timing. The engine advances these once per frame; during FixedUpdate and physics
// callbacks deltaTime reads as the fixed step.

namespace engine {

class Time {
  public:
    /// Seconds of the current frame, scaled (the fixed step inside fixed updates).
    static float deltaTime();
    static float unscaledDeltaTime() { return unscaledDelta_; }
    /// Fixed physics step in seconds, usually 0.02.
    static float fixedDeltaTime() { return fixedDelta_; }
    static void SetFixedDeltaTime(float s) { fixedDelta_ = s; }
    /// Scale of game time: 0 pauses routines' scaled waits and physics, 1 is normal.
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    /// Scaled seconds since the engine started, at the start of this frame.
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static double unscaledTimeAsDouble() { return unscaledTime_; }
    /// Number of frames begun since the engine started (the first frame is 1).
    static long frameCount() { return frameCount_; }
    /// Frames per second a real run is capped at; 0 or less means uncapped (vsync only).
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    /// Largest frame time the engine accepts; a longer stall is cut to this.
    static constexpr float maximumDeltaTime = 1.f / 3.f;

    /// Back to the start-of-run values (the engine calls this when it is created).
    static void Reset();

  private:
    friend class Engine;
    static float delta_, unscaledDelta_, fixedDelta_, timeScale_;
    static double time_, unscaledTime_;
    static long frameCount_;
    static int targetFrameRate_;
    static bool inFixedStep_;
};

}  // namespace engine

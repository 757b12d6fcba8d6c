#pragma once

namespace soundgen {

// One-pole low-pass (and its complementary high-pass): gentle 6 dB/octave tone shaping for feedback paths.
class OnePole {
  public:
    explicit OnePole(double cutoffHz = 1000.0) { Set(cutoffHz); }

    void Set(double cutoffHz);
    float Lowpass(float x) {
        y_ = x + a_ * (y_ - x);
        return y_;
    }
    float Highpass(float x) { return x - Lowpass(x); }

  private:
    float a_ = 0.0f;
    float y_ = 0.0f;
};

}  // namespace soundgen

#pragma once

#include <array>
#include <cmath>

namespace soundgen {

// Oscillator shapes. Phases are in cycles; `dt` is the phase step per sample (frequency / sample rate),
// used to band-limit the edges of saw and square waves so high notes do not alias into harsh noise.
// The shapes are inline: they run for every sample of every voice.
class Waveform {
  public:
    static constexpr int kTableSize = 4096;

    static float Sine(double phase) {
        // A table with linear interpolation is far faster than std::sin and still ~130 dB clean.
        const auto& table = SineTable();
        const double x = Wrap(phase) * kTableSize;
        const int i = static_cast<int>(x);
        const float frac = static_cast<float>(x - i);
        const float a = table[static_cast<std::size_t>(i)];
        return a + (table[static_cast<std::size_t>(i + 1)] - a) * frac;
    }

    static float Saw(double phase, double dt) {
        const double p = Wrap(phase);
        return static_cast<float>(2.0 * p - 1.0 - PolyBlep(p, dt));
    }

    static float Square(double phase, double dt, double width = 0.5) {
        const double p = Wrap(phase);
        double v = p < width ? 1.0 : -1.0;
        v += PolyBlep(p, dt);
        v -= PolyBlep(Wrap(p - width), dt);
        // Keep the average at zero for widths other than one half.
        return static_cast<float>(v - (2.0 * width - 1.0));
    }

    static float Triangle(double phase) {
        const double p = Wrap(phase);
        return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    }

    static double MidiToHz(double midi);
    // Equal-power pan gains for pan in [-1, 1].
    static void PanGains(float pan, float& left, float& right);
    static double DbToGain(double db);

  private:
    static const std::array<float, kTableSize + 1>& SineTable();

    // Fractional part; a cast instead of std::floor, which is a library call on baseline x86-64.
    static double Wrap(double phase) {
        double p = phase - static_cast<double>(static_cast<long long>(phase));
        if (p < 0.0) p += 1.0;
        return p;
    }

    // Polynomial band-limited step correction around a discontinuity at phase 0.
    static double PolyBlep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
};

}  // namespace soundgen

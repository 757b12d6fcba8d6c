/*
 * Splits a signal, sample by sample, into low, band and high outputs. Set supplies the
 * coefficients, Process advances the two state values, and Reset clears those but keeps the
 * coefficients.
 */
#pragma once

namespace soundgen {

// Trapezoidal state-variable filter: stable under fast cutoff sweeps, which the plucks and pads rely on.
class Svf {
  public:
    struct Output {
        float low;
        float band;
        float high;
    };

    void Set(double cutoffHz, double q);
    Output Process(float x) {
        const double v0 = x;
        const double v3 = v0 - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(v0 - k_ * v1 - v2)};
    }
    // Each of these three calls advances the shared state, so use Process when one input sample
    // needs several outputs.
    float Lowpass(float x) { return Process(x).low; }
    float Bandpass(float x) { return Process(x).band; }
    float Highpass(float x) { return Process(x).high; }
    void Reset();

  private:
    double a1_ = 1.0;
    double a2_ = 0.0;
    double a3_ = 0.0;
    double k_ = 1.4;
    double ic1_ = 0.0;
    double ic2_ = 0.0;
};

}  // namespace soundgen

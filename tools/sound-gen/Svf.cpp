/*
 * Turns a cutoff and Q into the coefficients Process uses; Set leaves the state untouched, so the
 * cutoff can move while sound is running.
 */
#include "tools/sound-gen/Svf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/sound-gen/AudioClip.h"

namespace soundgen {

void Svf::Set(double cutoffHz, double q) {
    // Staying below half the sample rate keeps the tangent finite and positive.
    const double fc = std::clamp(cutoffHz, 10.0, 0.45 * kSampleRate);
    const double g = std::tan(std::numbers::pi * fc / kSampleRate);
    k_ = 1.0 / std::max(q, 0.1);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void Svf::Reset() {
    ic1_ = 0.0;
    ic2_ = 0.0;
}

}  // namespace soundgen

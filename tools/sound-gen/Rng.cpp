/*
 * Steps a 64-bit counter and scrambles it; the float helpers each consume one such step.
 */
#include "tools/sound-gen/Rng.h"

namespace soundgen {

std::uint64_t Rng::NextU64() {
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::NextFloat() {
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f);
}

float Rng::NextBipolar() {
    return NextFloat() * 2.0f - 1.0f;
}

float Rng::Range(float lo, float hi) {
    return lo + (hi - lo) * NextFloat();
}

}  // namespace soundgen

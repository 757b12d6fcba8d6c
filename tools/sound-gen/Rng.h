#pragma once

#include <cstdint>

namespace soundgen {

// SplitMix64: tiny, fast and identical on every platform, so every render is byte-for-byte repeatable.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    std::uint64_t NextU64();
    // Uniform in [0, 1).
    float NextFloat();
    // Uniform in [-1, 1).
    float NextBipolar();
    // Uniform in [lo, hi).
    float Range(float lo, float hi);

  private:
    std::uint64_t state_;
};

}  // namespace soundgen

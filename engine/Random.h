#pragma once
// The global random generator (uniform integers and floats). Seed it for reproducible runs;
// tests and the level solver do.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void InitState(uint32_t seed);
    /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    static float value();

  private:
    static std::mt19937& gen();
};

}  // namespace engine

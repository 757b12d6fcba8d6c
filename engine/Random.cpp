#include "engine/Random.h"

#include "engine/StaticResets.h"

namespace engine {

std::mt19937& Random::gen() {
    static std::mt19937 g(std::random_device{}());
    return g;
}

void Random::InitState(uint32_t seed) {
    gen().seed(seed);
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(gen());
}

float Random::Range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    // Uniform over the closed range, like the engine's other float ranges.
    float t = std::generate_canonical<float, 24>(gen());
    return lo + (hi - lo) * t;
}

float Random::value() {
    return Range(0.f, 1.f);
}

}  // namespace engine

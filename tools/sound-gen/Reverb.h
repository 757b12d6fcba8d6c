#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace soundgen {

// A Schroeder-Moorer room (eight damped combs into four all-passes per side, the right side slightly
// longer for width). Linear and time-invariant, so the music's loop can fold its tail back to the start.
class Reverb {
  public:
    // `feedback` sets the decay (0.7 short .. 0.9 long); `damping` darkens the tail (0 bright .. 1 dark).
    Reverb(double feedback, double damping);

    void Process(float in, float& outLeft, float& outRight);

  private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t pos = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t pos = 0;
    };

    static float Run(Comb& c, float in, float feedback, float damp);
    static float Run(Allpass& a, float in);

    std::array<Comb, 8> combsL_;
    std::array<Comb, 8> combsR_;
    std::array<Allpass, 4> allpassL_;
    std::array<Allpass, 4> allpassR_;
    float feedback_;
    float damp_;
};

}  // namespace soundgen

/*
 * Spreads one mono sample into a left and a right reverb tail. Each side sums eight parallel
 * combs, which set decay and darkness, then passes the sum through four all-passes in series.
 * Delay buffers, positions and damping stores persist between calls, so Process must be fed
 * samples in time order.
 */
#include "tools/sound-gen/Reverb.h"

#include <algorithm>

namespace soundgen {
namespace {

constexpr std::array<std::size_t, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllpassLengths = {556, 441, 341, 225};
// Extra samples on the right-hand buffers: the first comb is 1116 long on the left and 1139 on the
// right.
constexpr std::size_t kStereoSpread = 23;

}  // namespace

Reverb::Reverb(double feedback, double damping)
    : feedback_(static_cast<float>(std::clamp(feedback, 0.0, 0.97))),
      damp_(static_cast<float>(std::clamp(damping, 0.0, 0.99))) {
    for (std::size_t i = 0; i < kCombLengths.size(); ++i) {
        combsL_[i].buffer.assign(kCombLengths[i], 0.0f);
        combsR_[i].buffer.assign(kCombLengths[i] + kStereoSpread, 0.0f);
    }
    for (std::size_t i = 0; i < kAllpassLengths.size(); ++i) {
        allpassL_[i].buffer.assign(kAllpassLengths[i], 0.0f);
        allpassR_[i].buffer.assign(kAllpassLengths[i] + kStereoSpread, 0.0f);
    }
}

float Reverb::Run(Comb& c, float in, float feedback, float damp) {
    const float out = c.buffer[c.pos];
    // The damping filter has unit gain for steady signals, so a trip round the comb is scaled by
    // at most feedback, and the 0.97 clamp makes it die away.
    c.store = out * (1.0f - damp) + c.store * damp;
    c.buffer[c.pos] = in + c.store * feedback;
    if (++c.pos == c.buffer.size()) c.pos = 0;
    return out;
}

float Reverb::Run(Allpass& a, float in) {
    const float delayed = a.buffer[a.pos];
    a.buffer[a.pos] = in + delayed * 0.5f;
    if (++a.pos == a.buffer.size()) a.pos = 0;
    return delayed - in;
}

void Reverb::Process(float in, float& outLeft, float& outRight) {
    // The eight combs add up; scale the input so the wet level stays near the dry level.
    const float x = in * 0.03f;
    float l = 0.0f;
    float r = 0.0f;
    for (std::size_t i = 0; i < combsL_.size(); ++i) {
        l += Run(combsL_[i], x, feedback_, damp_);
        r += Run(combsR_[i], x, feedback_, damp_);
    }
    for (std::size_t i = 0; i < allpassL_.size(); ++i) {
        l = Run(allpassL_[i], l);
        r = Run(allpassR_[i], r);
    }
    outLeft = l;
    outRight = r;
}

}  // namespace soundgen

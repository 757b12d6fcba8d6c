/*
 * Turns a cutoff in hertz into the feedback coefficient that the filter's per-sample step uses.
 */
#include "tools/sound-gen/OnePole.h"

#include <cmath>
#include <numbers>

#include "tools/sound-gen/AudioClip.h"

namespace soundgen {

void OnePole::Set(double cutoffHz) {
    a_ = static_cast<float>(std::exp(-2.0 * std::numbers::pi * cutoffHz / kSampleRate));
}

}  // namespace soundgen

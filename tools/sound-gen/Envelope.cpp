/*
 * Turns a note's age and held time into a level. HeldLevel gives the curve while the key is down;
 * after the gate, Level scales the value reached there by Settle.
 */
#include "tools/sound-gen/Envelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

// exp(-k u) rescaled so that it reaches exactly 0 at u = 1.
double Settle(double u) {
    constexpr double k = 5.0;
    const double end = std::exp(-k);
    return (std::exp(-k * std::clamp(u, 0.0, 1.0)) - end) / (1.0 - end);
}

}  // namespace

// The minimum times keep the divisions by them finite.
Envelope::Envelope(double attack, double decay, double sustain, double release)
    : attack_(std::max(attack, 0.0005)),
      decay_(std::max(decay, 0.0005)),
      sustain_(std::clamp(sustain, 0.0, 1.0)),
      release_(std::max(release, 0.002)) {}

double Envelope::HeldLevel(double t) const {
    if (t <= 0.0) return 0.0;
    if (t < attack_) return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack_);
    const double since = t - attack_;
    // A third of decay_ as time constant leaves about 5% of the drop after decay_ seconds.
    return sustain_ + (1.0 - sustain_) * std::exp(-since / (decay_ / 3.0));
}

double Envelope::Level(double t, double gate) const {
    if (t <= 0.0) return 0.0;
    if (t < gate) return HeldLevel(t);
    const double released = t - gate;
    if (released >= release_) return 0.0;
    // Starting from the gate's level avoids a jump when a key is released mid-attack.
    return HeldLevel(gate) * Settle(released / release_);
}

}  // namespace soundgen

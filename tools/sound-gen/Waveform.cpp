/*
 * Holds the shared sine table and the pitch, pan and decibel conversions.
 */
#include "tools/sound-gen/Waveform.h"

#include <numbers>

namespace soundgen {

// Built once, on first use. The extra last entry lets Sine read i + 1 when i is 4095.
const std::array<float, Waveform::kTableSize + 1>& Waveform::SineTable() {
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) {
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kTableSize));
        }
        return t;
    }();
    return table;
}

double Waveform::MidiToHz(double midi) {
    // Note 69 gives 440 Hz and 12 more doubles it: 81 gives 880.
    return 440.0 * std::exp2((midi - 69.0) / 12.0);
}

void Waveform::PanGains(float pan, float& left, float& right) {
    // Maps pan to 0..pi/2; centre gives both sides about 0.707, so the squares sum to 1.
    const double angle = (static_cast<double>(pan) + 1.0) * std::numbers::pi / 4.0;
    left = static_cast<float>(std::cos(angle));
    right = static_cast<float>(std::sin(angle));
}

double Waveform::DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

}  // namespace soundgen

#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 44100;

// One rendered sound: float samples in [-1, 1], interleaved when stereo.
struct AudioClip {
    std::string name;
    int channels = 1;
    std::vector<float> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double Seconds() const { return static_cast<double>(Frames()) / kSampleRate; }
};

}  // namespace soundgen

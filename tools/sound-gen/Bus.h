#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

// A stereo mixing buffer; instruments add into it, effects read from it.
struct Bus {
    std::vector<float> left;
    std::vector<float> right;

    explicit Bus(std::size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t Frames() const { return left.size(); }
};

}  // namespace soundgen

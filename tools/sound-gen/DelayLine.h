#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace soundgen {

// Circular delay buffer with whole-sample and interpolated (for chorus modulation) taps. The buffer is a
// power of two long so wrapping is a mask.
class DelayLine {
  public:
    explicit DelayLine(std::size_t maxDelay);

    void Write(float x) {
        buffer_[pos_] = x;
        pos_ = (pos_ + 1) & mask_;
    }

    // The sample written `delay` writes ago (1 = the latest).
    float Read(std::size_t delay) const {
        delay = std::clamp<std::size_t>(delay, 1, mask_);
        return buffer_[(pos_ - delay) & mask_];
    }

    // Fractional tap, cubic-interpolated so modulated delays stay smooth.
    float ReadFractional(double delay) const;

  private:
    std::vector<float> buffer_;
    std::size_t mask_ = 0;
    std::size_t pos_ = 0;
};

}  // namespace soundgen

/*
 * Sizes a power-of-two ring buffer and reads between its samples by cubic interpolation.
 */
#include "tools/sound-gen/DelayLine.h"

#include <bit>

namespace soundgen {

DelayLine::DelayLine(std::size_t maxDelay) {
    // The 4 spare slots leave room for the outer taps: maxDelay 10 gives size 16, mask 15.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(maxDelay + 4, 8));
    buffer_.assign(size, 0.0f);
    mask_ = size - 1;
}

float DelayLine::ReadFractional(double delay) const {
    // From 2 up, y0 is a written sample: delay 5.25 reads 4 to 7 writes ago, t 0.25.
    delay = std::clamp(delay, 2.0, static_cast<double>(mask_ - 3));
    const auto whole = static_cast<std::size_t>(delay);
    const float t = static_cast<float>(delay - static_cast<double>(whole));
    const std::size_t at = pos_ - whole;
    const float y0 = buffer_[(at + 1) & mask_];
    const float y1 = buffer_[at & mask_];
    const float y2 = buffer_[(at - 1) & mask_];
    const float y3 = buffer_[(at - 2) & mask_];
    // Catmull-Rom through the four taps around the read point.
    const float c1 = 0.5f * (y2 - y0);
    const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * t + c2) * t + c1) * t + y1;
}

}  // namespace soundgen

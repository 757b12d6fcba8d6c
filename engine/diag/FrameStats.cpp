/*
 * Keeps a queue of per-frame samples and works out a rate, means, a percentile and a maximum from
 * it on request. Add appends at the back and drops expired samples from the front, so the queries
 * scan the window as it stood at the last Add. With no samples they return 0.
 */
#include "engine/diag/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

void FrameStats::Add(double at, double frameMs, double workMs, double cpuMs) {
    // Times must not run backwards, since eviction stops at the first sample still inside the
    // window. With a window of 1, adding at 10.0 drops samples at 9.0 and before.
    samples_.push_back({at, frameMs, workMs, cpuMs});
    while (!samples_.empty() && samples_.front().at <= at - window_) samples_.pop_front();
}

double FrameStats::fps() const {
    if (samples_.empty()) return 0;
    // Over a window not yet full (just switched on), the rate of the frames seen so far.
    double span = 0;
    for (const Sample& s : samples_) span += s.frameMs;
    span /= 1000.0;
    if (span <= 0) return 0;
    // With a window of 1, 30 samples of 20 ms span 0.6 s and give 30 / 0.6 = 50.
    return static_cast<double>(samples_.size()) / std::min(span, window_);
}

double FrameStats::meanFrameMs() const {
    if (samples_.empty()) return 0;
    double sum = 0;
    for (const Sample& s : samples_) sum += s.frameMs;
    return sum / static_cast<double>(samples_.size());
}

double FrameStats::meanWorkMs() const {
    if (samples_.empty()) return 0;
    double sum = 0;
    for (const Sample& s : samples_) sum += s.workMs;
    return sum / static_cast<double>(samples_.size());
}

double FrameStats::meanCpuMs() const {
    if (samples_.empty()) return 0;
    double sum = 0;
    for (const Sample& s : samples_) sum += s.cpuMs;
    return sum / static_cast<double>(samples_.size());
}

double FrameStats::p99FrameMs() const {
    if (samples_.empty()) return 0;
    std::vector<double> ms;
    ms.reserve(samples_.size());
    for (const Sample& s : samples_) ms.push_back(s.frameMs);
    // Nearest rank: the smallest value with at least 99 % of the samples at or below it.
    size_t rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(ms.size())));
    // 150 samples give ceil(148.5) = 149, the second largest value.
    rank = std::clamp<size_t>(rank, 1, ms.size());
    // Reorders the copy only; samples_ must stay in time order for Add.
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(rank - 1), ms.end());
    return ms[rank - 1];
}

double FrameStats::maxFrameMs() const {
    double m = 0;
    for (const Sample& s : samples_) m = std::max(m, s.frameMs);
    return m;
}

}  // namespace engine

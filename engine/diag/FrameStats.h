#pragma once
// A rolling window of frame samples: frame time (start to start), work time (the engine's part of
// the frame, without waiting for the display) and process CPU time per frame. Everything is read
// over the samples of the last `window` seconds, so a stall drops out of the figures a second later.
#include <deque>

namespace engine {

class FrameStats {
  public:
    /// window: seconds of samples kept, usually 1.
    explicit FrameStats(double window = 1.0) : window_(window) {}

    /// One frame that began at `at` seconds (any monotonic clock) and took frameMs from the start
    /// of the previous one; workMs and cpuMs are its work and CPU time in milliseconds.
    void Add(double at, double frameMs, double workMs, double cpuMs);
    void Clear() { samples_.clear(); }

    int count() const { return static_cast<int>(samples_.size()); }
    /// Frames whose start lies within the window (0 before any sample).
    double fps() const;
    double meanFrameMs() const;
    /// The 99th percentile of the frame times in the window (nearest rank).
    double p99FrameMs() const;
    double maxFrameMs() const;
    double meanWorkMs() const;
    double meanCpuMs() const;

  private:
    struct Sample {
        double at, frameMs, workMs, cpuMs;
    };
    double window_;
    std::deque<Sample> samples_;
};

}  // namespace engine

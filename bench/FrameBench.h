#pragma once
// What the frame benchmarks share: the times of single frames and the figures read from them, the
// pacing of frames at 60 a second of real time, and a main that never opens a window or a sound
// device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace benchsupport {

/// The times of the single frames of one run, in milliseconds.
class FrameTimes {
  public:
    /// Runs `part` and keeps how long it took; returns that time.
    template <class Part>
    double Time(Part&& part) {
        const auto t0 = std::chrono::steady_clock::now();
        part();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ms_.push_back(ms);
        sorted_ = false;
        return ms;
    }

    std::size_t count() const { return ms_.size(); }
    bool empty() const { return ms_.empty(); }

    /// The frame time at `percent` (0 to 100) of the sorted times: the one at index
    /// count * percent / 100, the last for 100. 0 for a run without frames.
    double Percentile(int percent) {
        if (ms_.empty()) return 0;
        Sort();
        return ms_[std::min(ms_.size() - 1, ms_.size() * static_cast<std::size_t>(percent) / 100)];
    }
    /// The longest frame (0 without frames).
    double Max() { return Percentile(100); }

    /// The counters p50_ms and p99_ms, and max_ms when asked for.
    void Report(benchmark::State& state, bool withMax = false) {
        state.counters["p50_ms"] = Percentile(50);
        state.counters["p99_ms"] = Percentile(99);
        if (withMax) state.counters["max_ms"] = Max();
    }

  private:
    void Sort() {
        if (!sorted_) std::sort(ms_.begin(), ms_.end());
        sorted_ = true;
    }
    std::vector<double> ms_;
    bool sorted_ = true;
};

/// Frames at 60 a second of real time, so that worker threads run beside them as in a real run:
/// Wait() sleeps until the next frame is due.
class RealTimePacer {
  public:
    void Wait() {
        next_ += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next_);
    }

  private:
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

/// The benchmarks' main without a window or a sound device (offscreen video, dummy audio);
/// `afterRuns` prints the summary lines that need every run's figures.
inline int RunHeadless(int argc, char** argv, const std::function<void()>& afterRuns = {}) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (afterRuns) afterRuns();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport

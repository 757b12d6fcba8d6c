#pragma once
// Stepping the game until work on another thread (a download, a decoder, a native callback) has
// arrived on the main thread. The limit is a safety net for a worker that never answers, never a
// timing check: on a loaded machine the same test may take many times longer and still pass.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/Engine.h"

namespace testsupport {

/// Calls `step` until `done` holds, with a millisecond's pause after each step so that the workers
/// get on. True once `done` holds (at once when it already does); false when it still does not
/// after `limit` of real time.
inline bool StepUntil(const std::function<void()>& step, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// StepUntil with frames of 1/60 s of `engine`.
inline bool FramesUntil(engine::Engine& engine, const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return StepUntil([&engine] { engine.Frame(1.f / 60.f); }, done, limit);
}

}  // namespace testsupport

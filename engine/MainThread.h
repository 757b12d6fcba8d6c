#pragma once
// Hand-over from worker threads to the main thread. Work posted from any thread runs on the
// main thread early in the next frame (before fixed steps and Update).
#include <functional>
#include <thread>

namespace engine {

class MainThread {
  public:
    static void Post(std::function<void()> work);
    /// Runs everything posted so far (the engine calls this once per frame).
    static void RunPending();
    static bool IsMainThread();
    /// True while posted work waits to run.
    static bool HasPending();
    /// Makes the calling thread the main thread and drops pending work (engine start).
    static void Reset();
};

}  // namespace engine

/*
 * Collects callbacks in one mutex-guarded queue and runs them in batches on the thread that calls
 * RunPending. Reset, called at start, records that thread's id for IsMainThread and clears the
 * queue.
 */
#include "engine/MainThread.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/Debug.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
std::atomic<std::thread::id> g_mainId{std::this_thread::get_id()};
}  // namespace

void MainThread::Post(std::function<void()> work) {
    {
        std::lock_guard lock(g_mutex);
        g_queue.push_back(std::move(work));
    }
    // A windowed loop may be waiting idle for events: wake it (SDL_PushEvent is thread-safe).
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    }
}

bool MainThread::HasPending() {
    std::lock_guard lock(g_mutex);
    return !g_queue.empty();
}

void MainThread::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Taking the whole queue under the lock and running it unlocked lets a callback call Post
        // without deadlock; what it posts waits for the next RunPending.
        batch.swap(g_queue);
    }
    for (auto& fn : batch) {
        // An exception ends only its own callback; the rest of the batch still runs.
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Posted work failed: ") + e.what());
        }
    }
}

bool MainThread::IsMainThread() {
    return std::this_thread::get_id() == g_mainId;
}

void MainThread::Reset() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
    g_mainId = std::this_thread::get_id();
}

}  // namespace engine

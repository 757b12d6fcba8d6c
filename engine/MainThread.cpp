#include "engine/MainThread.h"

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
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(work));
}

void MainThread::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        batch.swap(g_queue);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Posted work failed: ") + e.what());
        }
    }
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == g_mainId; }

void MainThread::Reset() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
    g_mainId = std::this_thread::get_id();
}

}  // namespace engine

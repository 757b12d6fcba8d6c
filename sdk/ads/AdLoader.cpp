/*
 * Runs a single worker that takes requests from a queue and hands each answer to the deliver
 * callback. The mutex guards the queue and both flags; wake_ signals the worker, idle_ those
 * waiting in WaitIdle.
 */
#include "sdk/ads/AdLoader.h"

#include "engine/Debug.h"

namespace sdk::ads {

// worker_ is declared last, so the mutex, conditions and flags exist before the thread starts
// using them.
AdLoader::AdLoader(Deliver deliver) : deliver_(std::move(deliver)), worker_([this] { Run(); }) {}

AdLoader::~AdLoader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void AdLoader::Load(AdRequest request) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void AdLoader::WaitIdle() {
    std::unique_lock lock(mutex_);
    // busy_ covers a request already off the queue but not yet delivered. Calling this from the
    // deliver callback would wait on itself.
    idle_.wait(lock, [this] { return stop_ || (queue_.empty() && !busy_); });
}

void AdLoader::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        AdRequest request = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Released while delivering, so Load can queue more requests meanwhile, even from the
        // callback itself.
        lock.unlock();
        std::optional<AdCreative> creative;
        if (request.willFill) creative = AdCreative::ForRequest(request);
        try {
            deliver_(request.id, std::move(creative));
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("Ads: answer to request ") + std::to_string(request.id) +
                                      " was lost: " + e.what());
        }
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

}  // namespace sdk::ads

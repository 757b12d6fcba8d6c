#pragma once
// The package's network client: answers ad requests on a worker thread of its own, as a real
// mediation SDK does in the background. The answer (the creative, or no fill) goes to the
// deliver callback ON THE WORKER THREAD; the package hands it to the main thread from there.
//
// Requests are answered one at a time, in the order given. Destroying the loader stops the
// worker; requests not yet answered are dropped.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "sdk/ads/AdCreative.h"
#include "sdk/ads/AdRequest.h"

namespace sdk::ads {

class AdLoader {
  public:
    /// Called on the worker thread with the request's id and its ad, or nothing for no fill.
    using Deliver = std::function<void(int requestId, std::optional<AdCreative> creative)>;

    explicit AdLoader(Deliver deliver);
    ~AdLoader();
    AdLoader(const AdLoader&) = delete;
    AdLoader& operator=(const AdLoader&) = delete;

    /// Queues a request; any thread.
    void Load(AdRequest request);
    /// Blocks until every request queued so far has been answered (its deliver call returned).
    void WaitIdle();

  private:
    void Run();

    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<AdRequest> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace sdk::ads

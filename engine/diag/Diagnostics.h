#pragma once
// Process-wide counters that the diagnostics overlay shows and that other layers feed.
//
// Web requests in flight: the web layer calls WebRequestStarted when a transfer begins and
// WebRequestFinished when it has ended in any way (done, failed, cancelled), from any thread; a
// WebRequestScope does both for a transfer that lives in one scope.
#include <atomic>

namespace engine {

class Diagnostics {
  public:
    static void WebRequestStarted() { webRequests_.fetch_add(1, std::memory_order_relaxed); }
    static void WebRequestFinished() { webRequests_.fetch_sub(1, std::memory_order_relaxed); }
    static int webRequestsInFlight() { return webRequests_.load(std::memory_order_relaxed); }

    class WebRequestScope {
      public:
        WebRequestScope() { WebRequestStarted(); }
        ~WebRequestScope() { WebRequestFinished(); }
        WebRequestScope(const WebRequestScope&) = delete;
        WebRequestScope& operator=(const WebRequestScope&) = delete;
    };

    /// Resident memory of this process in bytes (from /proc/self/statm); 0 when unknown.
    static long ResidentBytes();
    /// CPU time this process has used, all threads, in seconds.
    static double ProcessCpuSeconds();

  private:
    static inline std::atomic<int> webRequests_{0};
};

}  // namespace engine

#pragma once
// The hub's "browser closed" event: listeners taking one bool, `status`.
//
// The listener list is immutable once published: adding or removing builds a new list and swaps
// it in with compare-and-swap (retrying when another thread swapped first), so subscribing from a
// native callback thread never races the main thread raising the event. Raising walks the list
// that was current when it started; a listener added or removed meanwhile takes effect next time.
//
// The list pointer is only touched through the std::atomic_load / atomic_compare_exchange
// functions for shared_ptr. std::atomic<std::shared_ptr> would say the same, but the one in
// GCC 12's library releases its internal lock with relaxed ordering after a load, a data race
// that ThreadSanitizer reports.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace OrvoPlugin {

/// Listener of the browser-closed event.
using WebViewClosed = std::function<void(bool status)>;

class WebViewClosedEvent {
  public:
    /// Identifies a subscription for Remove (std::function cannot be compared).
    using ListenerId = long;

    WebViewClosedEvent();
    WebViewClosedEvent(const WebViewClosedEvent&) = delete;
    WebViewClosedEvent& operator=(const WebViewClosedEvent&) = delete;

    /// Subscribes; an empty function is ignored and returns 0.
    ListenerId Add(WebViewClosed listener);
    /// Unsubscribes; false when the id is not subscribed.
    bool Remove(ListenerId id);
    bool HasListeners() const;
    int listenerCount() const;
    /// Calls every listener in subscription order. A listener that throws is logged as an error
    /// and the others are still called.
    void Invoke(bool status) const;

  private:
    struct Entry {
        ListenerId id;
        WebViewClosed fn;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> listeners_;  // atomic access only, see the top of this file
    std::atomic<ListenerId> nextId_{1};
};

}  // namespace OrvoPlugin

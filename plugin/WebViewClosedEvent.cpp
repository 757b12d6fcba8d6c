/*
 * Keeps the listeners in a shared immutable list and calls them when the browser closes. Add and
 * Remove each copy the current list, change the copy and try to publish it, while Invoke and the
 * queries just load whichever list is current. Ids come from a separate atomic counter.
 */
#include "plugin/WebViewClosedEvent.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/CallGuarded.h"
#include "engine/Debug.h"

// C++20 deprecates the shared_ptr atomic functions in favour of std::atomic<std::shared_ptr>, and
// some libraries warn about them; they stay correct and are used on purpose (see the header).
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace OrvoPlugin {

WebViewClosedEvent::WebViewClosedEvent() : listeners_(std::make_shared<const List>()) {}

WebViewClosedEvent::ListenerId WebViewClosedEvent::Add(WebViewClosed listener) {
    if (!listener) return 0;
    const ListenerId id = nextId_.fetch_add(1);
    std::shared_ptr<const List> current = std::atomic_load(&listeners_);
    std::shared_ptr<const List> next;
    do {
        // A failed exchange reloads current with the list that won, so the next pass copies that
        // one and a concurrent change is not lost. The listener is copied, not moved, because this
        // body may run again.
        auto list = std::make_shared<List>(*current);
        list->push_back({id, listener});
        next = std::move(list);
    } while (!std::atomic_compare_exchange_weak(&listeners_, &current, next));
    return id;
}

bool WebViewClosedEvent::Remove(ListenerId id) {
    std::shared_ptr<const List> current = std::atomic_load(&listeners_);
    std::shared_ptr<const List> next;
    do {
        auto it = std::find_if(current->begin(), current->end(), [id](const Entry& e) { return e.id == id; });
        // Checked again on every pass: when two threads remove the same id, the loser finds it
        // gone and returns false.
        if (it == current->end()) return false;
        auto list = std::make_shared<List>(*current);
        list->erase(list->begin() + (it - current->begin()));
        next = std::move(list);
    } while (!std::atomic_compare_exchange_weak(&listeners_, &current, next));
    return true;
}

bool WebViewClosedEvent::HasListeners() const {
    return !std::atomic_load(&listeners_)->empty();
}

int WebViewClosedEvent::listenerCount() const {
    return static_cast<int>(std::atomic_load(&listeners_)->size());
}

void WebViewClosedEvent::Invoke(bool status) const {
    std::shared_ptr<const List> list = std::atomic_load(&listeners_);
    for (const Entry& e : *list) engine::CallGuarded("webViewClosed listener", [&] { e.fn(status); });
}

}  // namespace OrvoPlugin

#pragma once
// An event with subscription tokens: the UI controls' events (Button::onClick, ...) and the ads
// package's completion events are ones.
//
// Subscribe returns a token; Unsubscribe(token) removes exactly that listener, so two listeners
// of one owner type (an old and a new facade) never take each other out. Listeners run in
// subscription order. While the event is being raised a listener may subscribe, unsubscribe or
// raise the event again: one removed is not called any more, even later in the same raise; one
// added hears the next raise; a raise from a listener runs in full before the outer one goes on.
// A listener that throws is logged ("<name> failed: ...") and the others still run.
//
// Main thread only. (The plug-in's browser-closed event, raised for other threads, is its own.)
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/CallGuarded.h"

namespace engine {

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;
    using Token = int;

    /// `listenerName` names a listener in the error line of one that throws.
    explicit Event(std::string listenerName = "Event listener") : state_(std::make_shared<State>()) {
        state_->listenerName = std::move(listenerName);
    }
    /// A copy has the same listeners under the same tokens, and its own list from then on.
    Event(const Event& other) : state_(std::make_shared<State>(*other.state_)) {}
    Event& operator=(const Event& other) {
        if (this != &other) state_ = std::make_shared<State>(*other.state_);
        return *this;
    }

    /// An empty listener is ignored and gets token 0, which Unsubscribe ignores too.
    Token Subscribe(Listener listener) {
        if (!listener) return 0;
        const Token token = state_->nextToken++;
        state_->listeners.push_back({token, std::move(listener)});
        return token;
    }
    /// False when the token is not (or no longer) subscribed.
    bool Unsubscribe(Token token) {
        return std::erase_if(state_->listeners, [token](const Entry& e) { return e.token == token; }) > 0;
    }
    bool IsSubscribed(Token token) const { return state_->Has(token); }
    int listenerCount() const { return static_cast<int>(state_->listeners.size()); }
    /// Drops every listener.
    void Clear() { state_->listeners.clear(); }

    void Invoke(Args... args) {
        // The list lives on while this raise walks it, even when a listener destroys the event's
        // owner; the walk goes over a copy, since listeners may subscribe and unsubscribe.
        const std::shared_ptr<State> state = state_;
        const std::vector<Entry> snapshot = state->listeners;
        for (const Entry& e : snapshot) {
            if (!state->Has(e.token)) continue;
            CallGuarded(state->listenerName, [&] { e.fn(args...); });
        }
    }

  private:
    struct Entry {
        Token token;
        Listener fn;
    };
    struct State {
        std::string listenerName;
        std::vector<Entry> listeners;
        Token nextToken = 1;
        bool Has(Token token) const {
            return std::any_of(listeners.begin(), listeners.end(),
                               [token](const Entry& e) { return e.token == token; });
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine

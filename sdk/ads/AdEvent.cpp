/*
 * Keeps listeners in a list keyed by token and calls them in the order they subscribed. Tokens
 * come from a counter, which is how one listener can be removed without touching another.
 */
#include "sdk/ads/AdEvent.h"

#include <algorithm>
#include <exception>

#include "engine/Debug.h"

namespace sdk::ads {

AdEvent::Token AdEvent::Subscribe(Listener listener) {
    // An empty listener is not stored, and 0 is returned in place of a token.
    if (!listener) return 0;
    Token token = nextToken_++;
    listeners_.push_back({token, std::move(listener)});
    return token;
}

bool AdEvent::Unsubscribe(Token token) {
    return std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; }) > 0;
}

bool AdEvent::IsSubscribed(Token token) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [token](const Entry& e) { return e.token == token; });
}

void AdEvent::Invoke(const std::string& network, const std::string& placement) {
    // A copy: listeners may subscribe or unsubscribe (even destroy their owner) while we walk.
    std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
        // If the first listener removes the second, the copy still holds the second, so the live
        // list is asked again before each call.
        if (!IsSubscribed(e.token)) continue;
        // Caught per listener, so one that throws does not keep the later ones from being called.
        try {
            e.fn(network, placement);
        } catch (const std::exception& ex) {
            engine::Debug::LogError("Ads: a " + name_ + " listener failed: " + ex.what());
        } catch (...) {
            engine::Debug::LogError("Ads: a " + name_ + " listener failed");
        }
    }
}

}  // namespace sdk::ads

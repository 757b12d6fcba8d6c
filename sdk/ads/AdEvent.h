#pragma once
// One of the package's completion events. A listener is told the ad network that served the ad
// and the placement it was shown for.
//
// Subscribe returns a token; Unsubscribe(token) removes exactly that listener, so two listeners
// of the same kind (an old and a new facade) never take each other out. A listener removed while
// the event is being raised is not called any more, even later in the same raise; one added
// during a raise hears the next one. A listener that throws is logged and the others still run.
// Main thread only (the package raises its events there).
#include <functional>
#include <string>
#include <vector>

namespace sdk::ads {

class AdEvent {
  public:
    using Listener = std::function<void(const std::string& network, const std::string& placement)>;
    using Token = int;

    explicit AdEvent(std::string name) : name_(std::move(name)) {}

    /// An empty listener is ignored and gets token 0, which Unsubscribe ignores too.
    Token Subscribe(Listener listener);
    /// False when the token is not (or no longer) subscribed.
    bool Unsubscribe(Token token);
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    const std::string& name() const { return name_; }

    void Invoke(const std::string& network, const std::string& placement);
    /// Drops every listener (per-run reset).
    void Clear() { listeners_.clear(); }

  private:
    struct Entry {
        Token token;
        Listener fn;
    };
    bool IsSubscribed(Token token) const;

    std::string name_;
    std::vector<Entry> listeners_;
    Token nextToken_ = 1;
};

}  // namespace sdk::ads

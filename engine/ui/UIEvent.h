#pragma once
// A list of listeners that a UI control calls (Button::onClick, Toggle::onValueChanged).
//
// Listeners run in the order they were added. A listener may add or remove listeners while the
// event runs; the change applies from the next Invoke. A listener that throws is logged and the
// others still run.
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Debug.h"

namespace engine {

template <class... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) {
        auto snapshot = listeners_;
        for (auto& e : snapshot) {
            if (!e.fn) continue;
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                Debug::LogError(std::string("UI event listener failed: ") + ex.what());
            } catch (...) {
                Debug::LogError("UI event listener failed");
            }
        }
    }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace engine

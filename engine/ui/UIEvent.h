#pragma once
// The event a UI control raises (Button::onClick, Toggle::onValueChanged, InputField's events):
// an engine::Event (see there for the rules: tokens, changes during a raise, failing listeners)
// under the names the game's code uses.
#include <utility>

#include "engine/Event.h"

namespace engine {

template <class... Args>
class UIEvent : public Event<Args...> {
  public:
    UIEvent() : Event<Args...>("UI event listener") {}

    /// Returns a token for RemoveListener (0 for an empty listener, which is ignored).
    int AddListener(typename Event<Args...>::Listener listener) {
        return this->Subscribe(std::move(listener));
    }
    void RemoveListener(int token) { this->Unsubscribe(token); }
    void RemoveAllListeners() { this->Clear(); }
};

}  // namespace engine

#pragma once
// One of the package's completion events. A listener is told the ad network that served the ad
// and the placement it was shown for. The rules are engine::Event's: Subscribe returns a token,
// Unsubscribe(token) removes exactly that listener (an old and a new facade never take each
// other out), a listener removed during a raise is not called any more, one that throws is
// logged. Main thread only (the package raises its events there).
#include <string>
#include <utility>

#include "engine/Event.h"

namespace sdk::ads {

class AdEvent : public engine::Event<const std::string& /*network*/, const std::string& /*placement*/> {
  public:
    explicit AdEvent(std::string name) : Event("Ads: a " + name + " listener"), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

}  // namespace sdk::ads

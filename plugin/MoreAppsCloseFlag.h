#pragma once
// Holds the more-apps "browser closed" flag for the hub while no more-apps manager is built in.
// The manager that takes this slot carries the same field, so the hub's relay reads either.
#include <atomic>

namespace OrvoPlugin {

class MoreAppsCloseFlag {
  public:
    /// Set (from any thread) when the more-apps browser has closed; the hub clears it on the
    /// main thread and raises webViewClosed.
    std::atomic<bool> moreAppsClose{false};
};

}  // namespace OrvoPlugin

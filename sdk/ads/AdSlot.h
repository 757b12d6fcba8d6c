#pragma once
// The package's stock of one ad format: nothing, a request in flight, an ad ready, or the ad on
// screen. After an ad has been shown the slot is empty and the next request goes out; after no
// fill it waits before asking again, doubling the wait up to a minute.
//
// Times are the package's clock (unscaled game seconds). An ad is ready once the network has
// answered AND its load delay has passed, so when it becomes ready depends on the frame clock
// only, not on how fast the worker thread ran.
#include <optional>
#include <string>

#include "sdk/ads/AdCreative.h"
#include "sdk/ads/AdRequest.h"

namespace sdk::ads {

class AdSlot {
  public:
    enum class State { Empty, Loading, Ready, Showing };

    /// First wait after no fill, and its cap.
    static constexpr double kRetrySeconds = 5;
    static constexpr double kMaxRetrySeconds = 60;

    AdSlot(AdFormat format, std::string placement) : format_(format), placement_(std::move(placement)) {}

    AdFormat format() const { return format_; }
    const std::string& placement() const { return placement_; }
    State state() const { return state_; }
    /// The request in flight, or the one whose ad is held; 0 for none.
    int requestId() const { return requestId_; }

    /// Empty and past any wait after no fill.
    bool WantsRequest(double now) const { return state_ == State::Empty && now >= retryAt_; }
    void Requested(int requestId, double readyAt);
    /// The network's answer. False (and nothing changes) when it is not for the request in flight.
    bool Answered(int requestId, std::optional<AdCreative> creative, double now);
    bool IsReady(double now) const { return state_ == State::Ready && now >= readyAt_; }
    /// The held ad (ready, or on screen); nullptr otherwise.
    const AdCreative* creative() const { return creative_ ? &*creative_ : nullptr; }

    /// Ready -> Showing.
    void BeginShow() { state_ = State::Showing; }
    /// Showing -> Empty: the next one may load at once.
    void EndShow();
    /// Forgets what is loading or loaded (an ad on screen stays); a late answer is then ignored.
    void Reset();

  private:
    AdFormat format_;
    std::string placement_;
    State state_ = State::Empty;
    int requestId_ = 0;
    double readyAt_ = 0;
    double retryAt_ = 0;
    int failures_ = 0;
    std::optional<AdCreative> creative_;
};

}  // namespace sdk::ads

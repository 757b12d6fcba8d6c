#pragma once
// The package's stock of one ad format: nothing, a request in flight, an ad ready, or the ad on
// screen. After an ad has been shown the slot is empty and the next request goes out; after no
// fill it waits before asking again, doubling the wait up to a minute.
//
// Times are the package's clock (unscaled game seconds) and the frame count. An ad is due once
// its load delay has passed, and never on the frame it was requested; it is ready when it is due
// and the network's answer is in. (The package makes sure the answer is in by then, so readiness
// follows the frame clock, not the worker thread's speed.)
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
    void Requested(int requestId, double readyAt, long frame);
    /// The network's answer. False (and nothing changes) when it is not for the request in flight.
    bool Answered(int requestId, std::optional<AdCreative> creative, double now);
    /// Requested long enough ago for its ad to be on hand (whatever the answer).
    bool IsDue(double now, long frame) const { return now >= readyAt_ && frame > requestFrame_; }
    /// Loading, and due: the answer is late.
    bool IsOverdue(double now, long frame) const { return state_ == State::Loading && IsDue(now, frame); }
    bool IsReady(double now, long frame) const { return state_ == State::Ready && IsDue(now, frame); }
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
    long requestFrame_ = 0;
    double retryAt_ = 0;
    int failures_ = 0;
    std::optional<AdCreative> creative_;
};

}  // namespace sdk::ads

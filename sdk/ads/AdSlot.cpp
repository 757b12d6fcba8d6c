/*
 * Moves one format's stock between its states; the request id ties an answer to its request, so
 * one arriving after Reset changes nothing.
 */
#include "sdk/ads/AdSlot.h"

#include <algorithm>
#include <cmath>

namespace sdk::ads {

void AdSlot::Requested(int requestId, double readyAt, long frame) {
    state_ = State::Loading;
    requestId_ = requestId;
    readyAt_ = readyAt;
    requestFrame_ = frame;
    creative_.reset();
}

bool AdSlot::Answered(int requestId, std::optional<AdCreative> creative, double now) {
    if (state_ != State::Loading || requestId != requestId_) return false;
    if (creative) {
        state_ = State::Ready;
        creative_ = std::move(creative);
        failures_ = 0;
        return true;
    }
    state_ = State::Empty;
    requestId_ = 0;
    ++failures_;
    // Failures in a row wait 5, 10, 20, 40, then 60 seconds; the exponent stops at 16.
    double wait = std::min(kMaxRetrySeconds, kRetrySeconds * std::pow(2.0, std::min(failures_ - 1, 16)));
    // An answer can beat the load delay, so the wait starts no earlier than readyAt_.
    retryAt_ = std::max(now, readyAt_) + wait;
    return true;
}

void AdSlot::EndShow() {
    state_ = State::Empty;
    requestId_ = 0;
    creative_.reset();
    retryAt_ = 0;
}

void AdSlot::Reset() {
    if (state_ == State::Showing) return;
    state_ = State::Empty;
    requestId_ = 0;
    creative_.reset();
    retryAt_ = 0;
    failures_ = 0;
}

}  // namespace sdk::ads

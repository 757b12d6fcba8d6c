#pragma once
// What the package is started with: the network that serves, how often it fills, how long an
// ad takes to load and to play. Times are seconds of unscaled game time, so a headless run
// (fixed 1/60 s frames) plays ads exactly the same way every time.
#include <optional>
#include <string>
#include <string_view>

#include "sdk/ads/AdFill.h"
#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {

struct AdsSettings {
    /// Largest accepted time setting; longer would only look like a hang.
    static constexpr float kMaxSeconds = 600;

    /// The network that serves every request (an AdNetwork constant).
    std::string network = AdNetwork::House;
    AdFill fill = AdFill::Always();
    /// From a request to its ad being ready; 0 makes it ready on the first frame the network's
    /// answer is in.
    float loadDelay = 1;
    /// Play time of an interstitial or rewarded ad; a rewarded ad pays only when it has run
    /// this long. After it the ad closes by itself.
    float adLength = 5;
    /// An interstitial can be closed only after this long (capped by adLength).
    float interstitialCloseDelay = 3;

    /// A time setting: a number of seconds from 0 to kMaxSeconds; nothing for anything else.
    static std::optional<float> ParseSeconds(std::string_view text);
};

}  // namespace sdk::ads

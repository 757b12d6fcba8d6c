#pragma once
// An ad request as the package hands it to a network client, kept so that what was asked for
// can be inspected afterwards (tests, the debug overlay of a developer).
//
// Every request carries the player's personalised-ads choice, read from the preference "PA"
// when the request is built: "PA" present and holding the integer 0 means the player declined,
// and the request gets the networks' non-personalised extra "npa" = "1"; no key, or any other
// value, builds a personalised request with no extra.
#include <map>
#include <string>

namespace sdk::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };

/// "banner", "interstitial" or "rewarded".
const char* AdFormatName(AdFormat format);

struct AdRequest {
    /// Preference holding the personalised-ads choice (written by the app's consent screen).
    static constexpr const char* kPersonalisedAdsKey = "PA";
    /// The non-personalised extra, as the networks name it.
    static constexpr const char* kNonPersonalisedExtra = "npa";

    /// Unique within a run, rising.
    int id = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string network;
    std::string placement;
    /// Network extras sent with the request ("npa" = "1" for a non-personalised one).
    std::map<std::string, std::string> extras;
    /// Whether the network will have an ad for it (drawn from the fill setting).
    bool willFill = true;

    bool nonPersonalised() const { return extras.count(kNonPersonalisedExtra) > 0; }

    /// Builds a request, reading "PA" now and writing "Loading Non-Personalized Ad..!" or
    /// "Loading Personalized Ad..!" to the debug log.
    static AdRequest Build(int id, AdFormat format, std::string network, std::string placement,
                           bool willFill);
};

}  // namespace sdk::ads

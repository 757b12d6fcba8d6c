/*
 * Assembles an ad request and records the player's stored choice on personalised ads in its
 * extras. The choice is read anew for each request, so a change applies from the next one built.
 */
#include "sdk/ads/AdRequest.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"

namespace sdk::ads {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    // Reached only by a value outside the three formats, such as one cast from an integer.
    return "ad";
}

AdRequest AdRequest::Build(int id, AdFormat format, std::string network, std::string placement,
                           bool willFill) {
    AdRequest request;
    request.id = id;
    request.format = format;
    request.network = std::move(network);
    request.placement = std::move(placement);
    request.willFill = willFill;
    // A "PA" stored as text or as another number is no refusal: only an integer 0 is.
    bool declined = engine::PlayerPrefs::HasKey(kPersonalisedAdsKey) &&
                    engine::PlayerPrefs::GetInt(kPersonalisedAdsKey, 1) == 0;
    // A missing key counts as consent, and the extra is then left out altogether rather than set
    // to another value.
    if (declined) {
        engine::Debug::Log("Loading Non-Personalized Ad..!");
        request.extras[kNonPersonalisedExtra] = "1";
    } else {
        engine::Debug::Log("Loading Personalized Ad..!");
    }
    return request;
}

}  // namespace sdk::ads

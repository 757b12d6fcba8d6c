#pragma once
// What a filled request brings back: the ad to draw. House ads advertise Kestrun itself or one of
// the publisher's other (sibling) games; every network's ad is drawn the same way here.
#include <string>

#include "engine/Math.h"
#include "sdk/ads/AdRequest.h"

namespace sdk::ads {

struct AdCreative {
    int requestId = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string network;
    std::string placement;
    /// The advertised game and its line.
    std::string title;
    std::string tagline;
    /// A sprite of the game's art to show, looked up in engine::SpriteLibrary.
    std::string artSprite;
    /// Neon colour of the frame, glow and icon.
    engine::Color accent;

    /// The campaign a network serves for a request (chosen by the request id, so a run is
    /// repeatable). Safe on any thread: it touches nothing shared.
    static AdCreative ForRequest(const AdRequest& request);
};

}  // namespace sdk::ads

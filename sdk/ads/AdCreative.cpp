/*
 * Builds the ad for a request from a fixed table of campaigns: the request supplies id, format,
 * network and placement, the table supplies the texts, art and colour.
 */
#include "sdk/ads/AdCreative.h"

#include <array>

namespace sdk::ads {

namespace {

struct Campaign {
    const char* title;
    const char* tagline;
    const char* artSprite;
    engine::Color accent;
};

// Kestrun first, then the sibling games the publisher cross-promotes.
constexpr std::array<Campaign, 4> kCampaigns = {{
    {"KESTRUN", "Sixty glowing boards. One perfect shot.", "Striker7_1000", {0.25f, 0.95f, 1.0f, 1}},
    {"ORBIT DRIFT", "Slingshot through neon gravity wells.", "Ring", {1.0f, 0.35f, 0.85f, 1}},
    {"LUMEN STACK", "Stack light, not bricks. Free to play.", "Wall_Amber", {1.0f, 0.75f, 0.2f, 1}},
    {"PULSE GARDEN", "Grow a garden that dances to your beat.", "Spark", {0.55f, 1.0f, 0.35f, 1}},
}};

}  // namespace

AdCreative AdCreative::ForRequest(const AdRequest& request) {
    // The remainder cycles through the table: with four campaigns, id 4 gives index 0 and id 5
    // index 1. The cast to an unsigned type keeps the index in range even for a negative id.
    const Campaign& c = kCampaigns[static_cast<size_t>(request.id) % kCampaigns.size()];
    AdCreative creative;
    creative.requestId = request.id;
    creative.format = request.format;
    creative.network = request.network;
    creative.placement = request.placement;
    creative.title = c.title;
    creative.tagline = c.tagline;
    creative.artSprite = c.artSprite;
    creative.accent = c.accent;
    return creative;
}

}  // namespace sdk::ads

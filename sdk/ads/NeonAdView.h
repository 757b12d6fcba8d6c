#pragma once
// The package's ads drawn with the engine's UI, in the game's neon look: generated sprites
// ("Panel", "Button", "ButtonRound", "Glow", "IconAd", "IconClose", the advertised game's art)
// on dark backdrops, additive-looking glows in the campaign's accent colour.
//
// Objects, all children of the package's host object (so they live across scenes), built on
// first use and then only shown and hidden:
//   AdBanner                 canvas, layer "PopUp": a strip at the bottom (or top) edge
//     Strip/Icon, Strip/Title, Strip/Tagline, Strip/Play
//   AdOverlay                canvas, layer "PopUp", above the banner: the full-screen ad
//     Shade                  screen-covering backdrop; it takes every tap, so nothing below does
//     Card/Art, Card/Title, Card/Tagline, Card/Cta, Card/Sponsor
//     Countdown              "Reward in 5", "Close in 3"
//     CloseButton            the close button (input scripts tap "AdOverlay/CloseButton")
// Both roots carry the tag AdsPackage::kObjectTag, so code that looks for "the" UI canvas of the
// game can pass them by.
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "sdk/ads/AdView.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace sdk::ads {

class NeonAdView : public AdView {
  public:
    static constexpr const char* kBannerName = "AdBanner";
    static constexpr const char* kOverlayName = "AdOverlay";
    static constexpr const char* kCloseButtonName = "CloseButton";
    static constexpr const char* kCountdownName = "Countdown";
    /// Canvas order of the banner and of the full-screen ad on the "PopUp" layer: above the
    /// game's own pop-ups.
    static constexpr int kBannerSortingOrder = 29000;
    static constexpr int kOverlaySortingOrder = 30000;

    /// host: the object the views hang under. onClose runs when the close button is clicked.
    NeonAdView(engine::GameObject* host, std::function<void()> onClose);

    void SetBanner(const AdCreative* creative, BannerPosition position) override;
    void DestroyBanner() override;
    void ShowFullScreen(const AdCreative& creative) override;
    void UpdateFullScreen(const std::string& countdown, bool closeEnabled) override;
    void HideFullScreen() override;

  private:
    struct BannerParts {
        engine::WeakRef<engine::GameObject> root;
        engine::WeakRef<engine::RectTransform> strip;
        engine::WeakRef<engine::Image> frame, glow, icon, play;
        engine::WeakRef<engine::Text> title, tagline;
        int requestId = 0;
        BannerPosition position = BannerPosition::Bottom;
    };
    struct OverlayParts {
        engine::WeakRef<engine::GameObject> root;
        engine::WeakRef<engine::Image> frame, glow, art, cta;
        engine::WeakRef<engine::Text> title, tagline, sponsor, countdown;
        engine::WeakRef<engine::Button> close;
    };

    bool BuildBanner();
    bool BuildOverlay();
    void PlaceBanner(BannerPosition position);

    engine::WeakRef<engine::GameObject> host_;
    std::shared_ptr<std::function<void()>> onClose_;
    BannerParts banner_;
    OverlayParts overlay_;
};

}  // namespace sdk::ads

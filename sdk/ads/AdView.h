#pragma once
// How the package puts its ads on screen. The package decides what is shown and for how long;
// a view only draws it. NeonAdView draws with the engine's UI; tests may put in their own.
#include <string>

#include "sdk/ads/AdCreative.h"
#include "sdk/ads/BannerPosition.h"

namespace sdk::ads {

class AdView {
  public:
    virtual ~AdView() = default;

    /// Shows this banner at the given edge, or hides the banner when creative is nullptr.
    virtual void SetBanner(const AdCreative* creative, BannerPosition position) = 0;
    /// Hides the banner and frees what it was drawn with.
    virtual void DestroyBanner() = 0;
    /// Covers the whole screen, above everything, with this interstitial or rewarded ad. While
    /// it shows, nothing below receives the pointer.
    virtual void ShowFullScreen(const AdCreative& creative) = 0;
    /// The countdown line ("Reward in 5", "Close in 3", or empty) and whether the close button
    /// can be used.
    virtual void UpdateFullScreen(const std::string& countdown, bool closeEnabled) = 0;
    virtual void HideFullScreen() = 0;
};

}  // namespace sdk::ads

#pragma once
// The advertising package: one front for several ad networks, with a banner, full-screen
// interstitial ads and rewarded ads, readiness tests and completion events.
//
// Use:
//   AdsPackage::Initialise(settings);        // starts it (again: applies new settings, reloads)
//   AdsPackage::AttachTo(hubObject);         // its component, on an object that survives scenes
//   auto token = AdsPackage::RewardedAdCompleted().Subscribe(fn);   // Unsubscribe(token) later
//   if (AdsPackage::IsRewardedReady()) AdsPackage::ShowRewarded();
//
// Loading. The package keeps one ad of each format in stock. A request goes to the network
// client (AdLoader, a worker thread); its answer comes back through engine::MainThread::Post.
// An ad is ready once `loadDelay` has passed since the request, and at the earliest on the next
// frame; if the game runs faster than real time and the answer is not in by then, the main thread
// waits the worker's moment for it, so readiness follows the frame clock alone and a headless run
// is the same every time. The fill setting decides whether the network has an ad at all (no
// fill: it asks again later). After an
// ad has been shown, the next one is requested at once. Every request reads the player's
// personalised-ads choice (preference "PA", see AdRequest) when it is built, so a change applies
// to the ads requested after it; Initialise drops the stock so that they are requested anew.
//
// Showing. A full-screen ad covers the screen above everything, takes every tap, holds the
// input (engine::Input::Grab: the game under it reads no keys, wheel or touches) and ducks the
// music (engine::AudioSystem::SetDucked) until it closes. The back key (Escape, Android's back)
// does what its close button does. It plays for `adLength` seconds of
// unscaled game time with a countdown, then closes by itself. A rewarded ad can be closed at any
// time; it pays (RewardedAdCompleted) only when it has played to the end, else it is
// RewardedAdSkipped. An interstitial can be closed after `interstitialCloseDelay`; its end is
// InterstitialAdCompleted. Each shown ad raises exactly one event, on the main thread, early in
// the frame after it closed, with the network that served it and the placement it was shown for.
//
// The package needs its component: without one, nothing is drawn, ads do not count down and
// retries after no fill wait. Main thread only, except CloseAd and FinishAd (see there).
// Everything resets at each app start (engine::StaticResets).
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdRequest.h"
#include "sdk/ads/AdsSettings.h"
#include "sdk/ads/BannerPosition.h"

namespace engine {
class GameObject;
}

namespace sdk::ads {

class AdsRuntime;

class AdsPackage {
  public:
    static constexpr const char* kBannerPlacement = "DefaultBanner";
    static constexpr const char* kInterstitialPlacement = "DefaultInterstitial";
    static constexpr const char* kRewardedPlacement = "DefaultRewardedVideo";
    /// Tag of the package's own UI roots.
    static constexpr const char* kObjectTag = "AdsPackage";
    /// Requests kept for Requests().
    static constexpr size_t kKeptRequests = 256;

    /// Starts the package's runtime support with these settings. Called again, it takes the new
    /// settings and drops the ads in stock (not one on screen), which are then requested anew.
    static void Initialise(const AdsSettings& settings);
    static bool IsInitialised();
    static const AdsSettings& settings();

    /// Adds the package's component to host (once: a second call for the same host returns the
    /// same component). nullptr, with an error line, for no host.
    static AdsRuntime* AttachTo(engine::GameObject* host);
    /// The live component, or nullptr.
    static AdsRuntime* runtime();

    static AdEvent& RewardedAdCompleted();
    static AdEvent& RewardedAdSkipped();
    static AdEvent& InterstitialAdCompleted();

    /// Wants the banner on screen at that edge; it appears as soon as one is loaded.
    static void ShowBanner(BannerPosition position);
    /// Takes the banner off screen; the loaded one is kept for the next ShowBanner.
    static void HideBanner();
    /// Takes it off screen and frees it; the next ShowBanner loads a new one.
    static void DestroyBanner();
    /// On screen now: wanted, and loaded.
    static bool IsBannerVisible();
    static BannerPosition bannerPosition();

    /// Ready to show: loaded, and no full-screen ad on screen.
    static bool IsInterstitialReady();
    static bool IsRewardedReady();
    /// Shows the ready ad at once; without one it logs a warning and does nothing.
    static void ShowInterstitial(const std::string& placement = kInterstitialPlacement);
    static void ShowRewarded(const std::string& placement = kRewardedPlacement);

    /// The full-screen ad on screen, if any.
    static std::optional<AdFormat> ShownAd();
    static bool IsShowingFullScreen() { return ShownAd().has_value(); }
    /// Seconds the ad on screen has been playing (0 when none).
    static float ShownAdTime();

    /// What the close button does: closes the ad on screen, if it can be closed yet (an
    /// interstitial only after its close delay). Returns whether it closed. Called off the main
    /// thread it is handed to the main thread and returns false.
    static bool CloseAd();
    /// Plays the ad on screen to its end now (a completed rewarded ad pays). Off the main thread
    /// it is handed to the main thread.
    static void FinishAd();

    /// The latest requests, oldest first (at most kKeptRequests).
    static std::vector<AdRequest> Requests();

    /// The component's per-frame step: readiness, countdown, closing at the end, retries.
    static void Tick();

    /// Whether the object is one of the package's UI roots.
    static bool IsPackageObject(const engine::GameObject* go);
};

}  // namespace sdk::ads

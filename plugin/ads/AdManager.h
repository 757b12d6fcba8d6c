#pragma once
// The app's only door to advertising: a facade over the advertising package (sdk/ads).
//
// The service hub makes one at start-up and keeps it as PluginManager::adManager();
// PluginManager::ResetAdManager() replaces it after the personalised-ads choice changes. The
// facade decides nothing about when ads appear: it shows what it is asked for when the package
// has an ad ready, and tells the caller, a little later and on the main thread, how it ended.
//
// Construction starts the package on the hub (settings ADS_* of OrvoPluginConfig), attaches the
// package's component to the hub's object, subscribes to the package's three completion events
// and shows the banner at the bottom. Destruction unsubscribes, so a replaced facade hears
// nothing more: only the current facade's listener is ever told how an ad ended.
//
// Result handlers. ShowRewardAd and ShowInterstitialAd store their handler; each later
// completion of that kind calls the stored one (with true for a rewarded ad watched to the end,
// false for one closed early) at least one frame after the package's event, through a routine of
// the hub, until a new show call replaces it. So a handler may run after its caller has gone
// (a scene change while the ad plays): callers that touch a component or an object must capture
// an engine::WeakRef to it and do nothing when it reads empty, never a raw `this`:
//
//   engine::WeakRef<CheckCollision> self = this;
//   adManager->ShowRewardAd([self](bool earned) { if (auto* c = self.Get()) c->OnReward(earned); },
//                           false);
//
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "engine/Application.h"
#include "engine/Routine.h"
#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdsSettings.h"

namespace OrvoPlugin::Ads {

class AdManager {
  public:
    using AdResultHandler = std::function<void(bool)>;

    /// Preference behind IsRewarded: 1 true, anything else false.
    static constexpr const char* kRewardedKey = "reward_20";

    /// Listener of the current rewarded ad; set by ShowRewardAd, never cleared.
    AdResultHandler handler;
    /// Listener of the current interstitial; set by ShowInterstitialAd, never cleared.
    AdResultHandler interstitialHandler;

    AdManager();
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    /// Stores interstitialHandler (also an empty one, also when no ad is ready). True when an
    /// interstitial was ready and is now being shown.
    bool ShowInterstitialAd(AdResultHandler interstitialHandler);
    /// Stores handler. Without a rewarded ad ready it returns false and nothing else happens.
    /// Otherwise it shows the ad, first through the dialog manager's parental request when
    /// showParentalGate is set (two numbers from 1 to 8; the ad shows when the request passes),
    /// and returns true.
    bool ShowRewardAd(AdResultHandler handler, bool showParentalGate);

    /// A reward flag for the app's own use, kept under "reward_20"; setting it saves at once.
    bool IsRewarded() const;
    void SetIsRewarded(bool value);

    // The package's completion events: a debug line, then the stored handler after
    // GetPopupDelayTime(network), on the hub.
    void InterstitialAdCompletedHandler(const std::string& network, const std::string& location);
    void RewardedAdCompletedHandler(const std::string& network, const std::string& location);
    void RewardedAdSkippedHandler(const std::string& network, const std::string& location);

    /// Seconds before a caller is told how an ad ended: 0.5 on iOS for the IronSource network,
    /// 0 otherwise (always 0 on Android).
    static float GetPopupDelayTime(const std::string& network);
    /// Waits time seconds (0: until the next frame), then runs action. A negative (or NaN) time
    /// or an empty action ends it without running anything.
    static engine::Routine DelayRoutine(float time, std::function<void()> action);

    /// The two callbacks shared by every facade of the process: with pass true they ask the
    /// package to show its interstitial, or its rewarded ad; with false they do nothing.
    static const std::function<void(bool)>& ShowInterstitialCallback();
    static const std::function<void(bool)>& ShowRewardedCallback();

    /// The platform GetPopupDelayTime goes by: engine::Application::platform(), unless
    /// overridden (tests of other platforms' rules). Reset at every app start.
    static engine::RuntimePlatform platform();
    static void SetPlatformOverride(std::optional<engine::RuntimePlatform> platform);

    /// The package's settings from OrvoPluginConfig's ADS_* values.
    static sdk::ads::AdsSettings SettingsFromConfig();

  private:
    static void RunDelayed(float time, std::function<void()> action);

    sdk::ads::AdEvent::Token rewardedCompletedToken_ = 0;
    sdk::ads::AdEvent::Token rewardedSkippedToken_ = 0;
    sdk::ads::AdEvent::Token interstitialCompletedToken_ = 0;
};

}  // namespace OrvoPlugin::Ads

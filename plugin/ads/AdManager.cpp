/*
 * Connects show requests to the advertising package and carries its results back to the caller. A
 * show call stores the handler and asks the package for the ad, directly or through the parental
 * dialog. When the package raises a completion event, the matching method copies the stored
 * handler into a delayed action, and RunDelayed hands that to a hub routine. Results therefore
 * need a live hub at the time of the event, even when the ad was shown without one.
 */
#include "plugin/ads/AdManager.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/StaticResets.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "plugin/ui/UIManager.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdsPackage.h"

namespace OrvoPlugin::Ads {

namespace {

using sdk::ads::AdsPackage;

std::optional<engine::RuntimePlatform> g_platformOverride;

// The override is global and outlives any one facade, so without this reset a value set in one run
// would carry over into the next.
KESTRUN_STATIC_RESET(AdManager, [] { g_platformOverride.reset(); });

}  // namespace

AdManager::AdManager() {
    AdsPackage::Initialise(SettingsFromConfig());
    PluginManager* hub = PluginManager::Instance();
    AdsPackage::AttachTo(hub ? hub->gameObject() : nullptr);
    // These listeners capture this, so the tokens are kept for the destructor, which must
    // unsubscribe before the object is gone.
    rewardedCompletedToken_ = AdsPackage::RewardedAdCompleted().Subscribe(
        [this](const std::string& network, const std::string& location) {
            RewardedAdCompletedHandler(network, location);
        });
    rewardedSkippedToken_ = AdsPackage::RewardedAdSkipped().Subscribe(
        [this](const std::string& network, const std::string& location) {
            RewardedAdSkippedHandler(network, location);
        });
    interstitialCompletedToken_ = AdsPackage::InterstitialAdCompleted().Subscribe(
        [this](const std::string& network, const std::string& location) {
            InterstitialAdCompletedHandler(network, location);
        });
    ShowBannerAd();
}

AdManager::~AdManager() {
    AdsPackage::RewardedAdCompleted().Unsubscribe(rewardedCompletedToken_);
    AdsPackage::RewardedAdSkipped().Unsubscribe(rewardedSkippedToken_);
    AdsPackage::InterstitialAdCompleted().Unsubscribe(interstitialCompletedToken_);
}

void AdManager::ShowBannerAd() {
    AdsPackage::ShowBanner(sdk::ads::BannerPosition::Bottom);
}

void AdManager::HideBannerAd() {
    AdsPackage::HideBanner();
}

void AdManager::DestroyBannerAd() {
    AdsPackage::DestroyBanner();
}

bool AdManager::ShowInterstitialAd(AdResultHandler interstitialHandlerIn) {
    // Stored before the readiness check, so a call that returns false has still replaced the
    // earlier handler. If a previous interstitial is still playing, its completion then reports to
    // the new one.
    interstitialHandler = std::move(interstitialHandlerIn);
    if (!AdsPackage::IsInterstitialReady()) return false;
    ShowInterstitialCallback()(true);
    return true;
}

bool AdManager::ShowRewardAd(AdResultHandler handlerIn, bool showParentalGate) {
    handler = std::move(handlerIn);
    if (!AdsPackage::IsRewardedReady()) return false;
    if (showParentalGate) {
        PluginManager* hub = PluginManager::Instance();
        if (!hub || !hub->ui()) {
            // The gate is what lets the ad show; without the dialog manager there is none to pass.
            engine::Debug::LogWarning(
                "Ads: no parental gate without the hub's dialog manager; the rewarded ad is not shown");
            return false;
        }
        // The integer range leaves out its upper bound, so 9 is never drawn.
        int num1 = engine::Random::Range(1, 9);
        int num2 = engine::Random::Range(1, 9);
        // Returning true after this means the request was opened, not that the ad is showing. If
        // the callback receives false, the package is not asked for an ad and this call leads to
        // no result, so the handler simply stays stored.
        hub->ui()->showParentalDialog(num1, num2, ShowRewardedCallback());
    } else {
        ShowRewardedCallback()(true);
    }
    return true;
}

bool AdManager::IsRewarded() const {
    // A key that was never written reads as 0, so the flag starts out false.
    return engine::PlayerPrefs::GetInt(kRewardedKey, 0) == 1;
}

void AdManager::SetIsRewarded(bool value) {
    engine::PlayerPrefs::SetInt(kRewardedKey, value ? 1 : 0);
    engine::PlayerPrefs::Save();
}

void AdManager::InterstitialAdCompletedHandler(const std::string& network, const std::string& /*location*/) {
    engine::Debug::Log("Interstitial ad has completed.");
    // The handler as it stands now: a later show call or a replaced facade does not change what
    // this ad reports to.
    RunDelayed(GetPopupDelayTime(network), [h = interstitialHandler] {
        if (h) h(true);
    });
}

void AdManager::RewardedAdCompletedHandler(const std::string& network, const std::string& /*location*/) {
    engine::Debug::Log("Rewarded ad has completed. The user should be rewarded now.");
    // The handler is copied rather than moved, since the member must stay filled for later
    // completions. The action holds no pointer to this facade, so it can still run after the
    // facade is replaced during the delay.
    RunDelayed(GetPopupDelayTime(network), [h = handler] {
        if (h) h(true);
    });
}

void AdManager::RewardedAdSkippedHandler(const std::string& network, const std::string& /*location*/) {
    engine::Debug::Log("Rewarded ad was skipped. The user should NOT be rewarded.");
    RunDelayed(GetPopupDelayTime(network), [h = handler] {
        if (h) h(false);
    });
}

float AdManager::GetPopupDelayTime(const std::string& network) {
    // Both conditions must hold: IronSource on iOS waits half a second, while IronSource on
    // Android or another network on iOS gets 0.
    if (platform() == engine::RuntimePlatform::IPhonePlayer && network == sdk::ads::AdNetwork::IronSource)
        return 0.5f;
    return 0.f;
}

engine::Routine AdManager::DelayRoutine(float time, std::function<void()> action) {
    // Written as a negated comparison because NaN fails every ordering test; time < 0 would let it
    // through.
    if (!(time >= 0) || !action) co_return;
    if (time > 0) {
        co_await engine::WaitForSeconds(time);
    } else {
        // Even a zero delay gives up one frame, so the action never runs inside the package's own
        // event call.
        co_await engine::NextFrame();
    }
    action();
}

void AdManager::RunDelayed(float time, std::function<void()> action) {
    PluginManager* hub = PluginManager::Instance();
    if (!hub) {
        engine::Debug::LogError("AdManager: no service hub to run the ad result on; it is dropped");
        return;
    }
    hub->StartRoutine(DelayRoutine(time, std::move(action)));
}

const std::function<void(bool)>& AdManager::ShowInterstitialCallback() {
    // The callback captures nothing and lives as long as the process, so a dialog may still call
    // it after the facade that opened it was replaced.
    static const std::function<void(bool)> callback = [](bool pass) {
        if (pass) AdsPackage::ShowInterstitial();
    };
    return callback;
}

const std::function<void(bool)>& AdManager::ShowRewardedCallback() {
    static const std::function<void(bool)> callback = [](bool pass) {
        if (pass) AdsPackage::ShowRewarded();
    };
    return callback;
}

engine::RuntimePlatform AdManager::platform() {
    return g_platformOverride.value_or(engine::Application::platform());
}

void AdManager::SetPlatformOverride(std::optional<engine::RuntimePlatform> platform) {
    g_platformOverride = platform;
}

sdk::ads::AdsSettings AdManager::SettingsFromConfig() {
    // The configuration has checked every value; a fallback only guards against a default that
    // someone mistyped.
    sdk::ads::AdsSettings settings;
    // Each value is parsed on its own, and one that fails to parse leaves just its own field at
    // the AdsSettings default.
    if (const char* network = sdk::ads::AdNetwork::Parse(OrvoPluginConfig::ADS_NETWORK()))
        settings.network = network;
    if (auto fill = sdk::ads::AdFill::Parse(OrvoPluginConfig::ADS_FILL())) settings.fill = *fill;
    if (auto delay = sdk::ads::AdsSettings::ParseSeconds(OrvoPluginConfig::ADS_LOAD_DELAY()))
        settings.loadDelay = *delay;
    if (auto length = sdk::ads::AdsSettings::ParseSeconds(OrvoPluginConfig::ADS_AD_LENGTH()))
        settings.adLength = *length;
    return settings;
}

}  // namespace OrvoPlugin::Ads

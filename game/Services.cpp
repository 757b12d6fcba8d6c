/*
 * Looks up the wanted service anew on every call and forwards to it only when it is there. No
 * service pointer is kept between calls, so replacing the ads facade leaves nothing stale here.
 */
#include "game/Services.h"

#include "game/AudioHandler.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "plugin/ads/AdManager.h"

namespace {

OrvoPlugin::Analytics::AnalyticsManager* Analytics() {
    OrvoPlugin::PluginManager* hub = OrvoPlugin::PluginManager::Instance();
    return hub ? hub->analytics() : nullptr;
}

}  // namespace

void Services::PlaySfx(const std::string& name) {
    if (AudioHandler* audio = AudioHandler::Instance.Get()) audio->PlaySfx(name);
}

void Services::LogEvent(const std::string& eventName) {
    if (auto* analytics = Analytics()) analytics->LogEvent(eventName);
}

void Services::LogEvent(const std::string& eventName, const std::vector<std::string>& parameters) {
    if (auto* analytics = Analytics()) analytics->LogEvent(eventName, parameters);
}

void Services::LogLevelEvent(const std::string& eventName, int level) {
    // Parameters are text in key and value order, so level 7 goes out as "Action", "7".
    LogEvent(eventName, {"Action", std::to_string(level)});
}

void Services::ShowBanner() {
    if (auto* ads = Ads()) ads->ShowBannerAd();
}

void Services::HideBanner() {
    if (auto* ads = Ads()) ads->HideBannerAd();
}

// SceneSwitch::NextLevel resets its press count only on true, so a missing facade must answer
// false rather than pretend an ad was shown.
bool Services::ShowInterstitial() {
    auto* ads = Ads();
    return ads && ads->ShowInterstitialAd(nullptr);
}

void Services::ResetAdManager() {
    if (auto* hub = OrvoPlugin::PluginManager::Instance()) hub->ResetAdManager();
}

OrvoPlugin::Ads::AdManager* Services::Ads() {
    OrvoPlugin::PluginManager* hub = OrvoPlugin::PluginManager::Instance();
    return hub ? hub->adManager() : nullptr;
}

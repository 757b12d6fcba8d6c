#pragma once
// The game's calls into the sound and the plug-in's service hub, in one place.
//
// Each call does nothing (and ShowInterstitial answers false) while its service is missing: scenes
// built without the first scene (tests, tools) have no hub and no sound, and the hub's ads facade
// is absent while it is being replaced.
#include <string>
#include <vector>

namespace OrvoPlugin::Ads {
class AdManager;
}

class Services {
  public:
    /// Plays a sound effect through AudioHandler (see AudioHandler::PlaySfx for the names).
    static void PlaySfx(const std::string& name);
    /// An analytics event without parameters, or with parameters read in pairs (key, value, ...).
    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::vector<std::string>& parameters);
    /// The level events: the level number under "Action".
    static void LogLevelEvent(const std::string& eventName, int level);
    static void ShowBanner();
    static void HideBanner();
    /// Asks for an interstitial with no completion handler; true when one is being shown.
    static bool ShowInterstitial();
    /// Replaces the hub's ads facade (after a personalised-ads change).
    static void ResetAdManager();
    /// The hub's ads facade, or nullptr.
    static OrvoPlugin::Ads::AdManager* Ads();
};

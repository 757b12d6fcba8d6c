#include "game/SceneSwitch.h"

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/StaticResets.h"
#include "engine/input/Input.h"
#include "game/AudioHandler.h"
#include "game/CheckCollision.h"
#include "game/CoinsHandler.h"
#include "game/LevelSelector.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "plugin/ads/AdManager.h"

int SceneSwitch::canShowAd = 0;
bool SceneSwitch::Enabled = true;

KESTRUN_STATIC_RESET(SceneSwitch, [] {
    SceneSwitch::canShowAd = 0;
    SceneSwitch::Enabled = true;
});

namespace {

void PlaySfx(const std::string& name) {
    if (AudioHandler* audio = AudioHandler::Instance.Get()) audio->PlaySfx(name);
}

void LogLevelEvent(const std::string& eventName, int level) {
    auto* hub = OrvoPlugin::PluginManager::Instance();
    if (hub && hub->analytics()) hub->analytics()->LogEvent(eventName, {"Action", std::to_string(level)});
}

// Asks the ads facade for an interstitial, with no completion handler; true when one is being shown.
bool ShowInterstitial() {
    auto* hub = OrvoPlugin::PluginManager::Instance();
    return hub && hub->adManager() && hub->adManager()->ShowInterstitialAd(nullptr);
}

}  // namespace

void SceneSwitch::OpenStore() {
    engine::SceneManager::LoadScene("ShopScene");
}

void SceneSwitch::OpenLevel() {
    if (!Enabled) return;
    PlaySfx("Back");
    engine::Debug::Log("Open level Pressed");
    LogLevelEvent("Back From Level", LevelSelector::SELECTED_LEVEL);
    engine::SceneManager::LoadScene("LevelScene");
}

void SceneSwitch::OpenHome() {
    PlaySfx("Back");
    engine::SceneManager::LoadScene("HomeScene");
}

void SceneSwitch::NextLevel() {
    PlaySfx("Back");
    LogLevelEvent("Next Pressed", LevelSelector::SELECTED_LEVEL);
    LevelSelector::SELECTED_LEVEL += 1;

    // The run in which the player agreed to the privacy terms waits for ten finished levels
    // before its first interstitial; every other run shows one on every fifth press.
    if (engine::PlayerPrefs::GetInt("FirstOpen", 0) != 1) {
        if (canShowAd < kPressesBeforeAd) {
            canShowAd += 1;
        } else if (ShowInterstitial()) {
            canShowAd = 0;
        }
    } else if (CheckCollision::GameCounter >= kFirstRunLevelsBeforeAd && ShowInterstitial()) {
        engine::PlayerPrefs::SetInt("FirstOpen", 2);
        engine::PlayerPrefs::Save();
        canShowAd = 0;
    }

    if (LevelSelector::SELECTED_LEVEL > LevelSelector::numberOfLevels) LevelSelector::SELECTED_LEVEL = 1;
    LogLevelEvent("Level Started", LevelSelector::SELECTED_LEVEL);
    engine::SceneManager::LoadScene("PlayScene");
}

void SceneSwitch::ReplayLevel() {
    if (!Enabled) return;
    PlaySfx("Back");
    engine::Debug::Log("Replay Level");
    LogLevelEvent("Level Replayed", LevelSelector::SELECTED_LEVEL);
    engine::SceneManager::LoadScene("PlayScene");
}

void SceneSwitch::InitCoins() {
    CoinsHandler::UpdateScreen();
}

void SceneSwitch::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        if (onEscape == EscapeAction::OpenLevel) OpenLevel();
        if (onEscape == EscapeAction::OpenHome) OpenHome();
    }
    if (replayOnR && engine::Input::GetKeyDown(engine::KeyCode::R)) ReplayLevel();
}

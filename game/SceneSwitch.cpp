/*
 * Turns button presses and keys into scene loads by name. The level to play is not passed along:
 * it travels in the static LevelSelector::SELECTED_LEVEL, which NextLevel advances before loading.
 * The press count is static too, so it carries on across the scene loads.
 */
#include "game/SceneSwitch.h"

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/StaticResets.h"
#include "engine/input/Input.h"
#include "game/CheckCollision.h"
#include "game/CoinsHandler.h"
#include "game/LevelSelector.h"
#include "game/Services.h"

int SceneSwitch::canShowAd = 0;
bool SceneSwitch::Enabled = true;

KESTRUN_STATIC_RESET(SceneSwitch, [] {
    SceneSwitch::canShowAd = 0;
    SceneSwitch::Enabled = true;
});

void SceneSwitch::OpenStore() {
    engine::SceneManager::LoadScene("ShopScene");
}

void SceneSwitch::OpenLevel() {
    // Tested first, so a blocked press makes no sound and logs no event.
    if (!Enabled) return;
    Services::PlaySfx("Back");
    engine::Debug::Log("Open level Pressed");
    Services::LogLevelEvent("Back From Level", LevelSelector::SELECTED_LEVEL);
    engine::SceneManager::LoadScene("LevelScene");
}

void SceneSwitch::OpenHome() {
    Services::PlaySfx("Back");
    engine::SceneManager::LoadScene("HomeScene");
}

void SceneSwitch::NextLevel() {
    Services::PlaySfx("Back");
    Services::LogLevelEvent("Next Pressed", LevelSelector::SELECTED_LEVEL);
    LevelSelector::SELECTED_LEVEL += 1;

    // The run in which the player agreed to the privacy terms waits for ten finished levels
    // before its first interstitial; every other run shows one on every fifth press.
    if (engine::PlayerPrefs::GetInt("FirstOpen", 0) != 1) {
        // Presses one to four raise the count from 0 to 4 and the fifth asks. If no interstitial
        // is shown the count stays at 4, so the next press asks again.
        if (canShowAd < kPressesBeforeAd) {
            canShowAd += 1;
        } else if (Services::ShowInterstitial()) {
            canShowAd = 0;
        }
    } else if (CheckCollision::GameCounter >= kFirstRunLevelsBeforeAd && Services::ShowInterstitial()) {
        // Reached only after an interstitial was shown. Storing 2 moves later presses, even in
        // this run, to the press count.
        engine::PlayerPrefs::SetInt("FirstOpen", 2);
        engine::PlayerPrefs::Save();
        canShowAd = 0;
    }

    // Wraps before the event and the load use the number: with 20 levels, 21 becomes 1.
    if (LevelSelector::SELECTED_LEVEL > LevelSelector::numberOfLevels) LevelSelector::SELECTED_LEVEL = 1;
    Services::LogLevelEvent("Level Started", LevelSelector::SELECTED_LEVEL);
    engine::SceneManager::LoadScene("PlayScene");
}

void SceneSwitch::ReplayLevel() {
    if (!Enabled) return;
    Services::PlaySfx("Back");
    engine::Debug::Log("Replay Level");
    Services::LogLevelEvent("Level Replayed", LevelSelector::SELECTED_LEVEL);
    engine::SceneManager::LoadScene("PlayScene");
}

void SceneSwitch::InitCoins() {
    CoinsHandler::UpdateScreen();
}

// Keys call the same methods as the buttons, so the Enabled guard covers Esc to the levels and R
// as well.
void SceneSwitch::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        if (onEscape == EscapeAction::OpenLevel) OpenLevel();
        if (onEscape == EscapeAction::OpenHome) OpenHome();
    }
    if (replayOnR && engine::Input::GetKeyDown(engine::KeyCode::R)) ReplayLevel();
}

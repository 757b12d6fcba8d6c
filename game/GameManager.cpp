/*
 * Answers the home screen's buttons and the Escape key. Play and the store end in a scene load,
 * and the level to open is handed to the play scene through the static
 * LevelSelector::SELECTED_LEVEL. Whether the quit pop-up is open has no flag of its own: the
 * sorting layer name of its canvas is the state, written by the show and hide methods and read
 * back on Escape.
 */
#include "game/AccessibilityPanel.h"
#include "game/GameManager.h"

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "game/LevelSelector.h"
#include "game/PrefsHandler.h"
#include "game/Services.h"

namespace {

// A canvas on the pop-up itself wins over one on a child. Null, for a missing pop-up or canvas,
// makes showing and hiding leave the layers alone.
engine::Canvas* CanvasOf(engine::GameObject* popUp) {
    if (!popUp) return nullptr;
    if (auto* c = popUp->GetComponent<engine::Canvas>()) return c;
    return popUp->GetComponentInChildren<engine::Canvas>(true);
}

engine::Animator* AnimatorOf(const engine::WeakRef<engine::GameObject>& go) {
    return go ? go->GetComponent<engine::Animator>() : nullptr;
}

}  // namespace

// The animators are looked up once here; one that is missing stays null, and its trigger is
// skipped.
void GameManager::Start() {
    buttonClosed = true;
    settingAnim = AnimatorOf(settingsButton);
    musicAnim = AnimatorOf(musicButton);
    sfxAnim = AnimatorOf(sfxButton);
}

void GameManager::PlayPressed() {
    Services::PlaySfx("Play");
    Services::LogEvent("Play Button Clicked");
    OpenLatestLevel();
}

void GameManager::OpenLatestLevel() {
    int level = engine::PlayerPrefs::GetInt(PrefsHandler::LAST_PLAYER_LEVEL, 1);
    // A stored 0, or one more than numberOfLevels, opens level 1; the preference itself is not
    // rewritten here.
    if (level < 1 || level > LevelSelector::numberOfLevels) {
        engine::Debug::LogWarning("GameManager: stored last level " + std::to_string(level) +
                                  " is out of range; opening level 1");
        level = 1;
    }
    Services::LogLevelEvent("Level Started", level);
    // Must be set before the play scene starts, because JsonSet_ forms its record name from it: 7
    // becomes "Level7".
    LevelSelector::SELECTED_LEVEL = level;
    engine::SceneManager::LoadScene("PlayScene");
}

void GameManager::OpenStore() {
    Services::PlaySfx("Select");
    Services::LogEvent("Shop Opened");
    engine::SceneManager::LoadScene("ShopScene");
}

void GameManager::RateUs() {
    Services::PlaySfx("Select");
    engine::Application::OpenURL("market://details?id=" + engine::Application::identifier());
    Services::LogEvent("Rate Us Clicked");
}

void GameManager::SettingsClicked() {
    Services::PlaySfx("Select");
    bool wasClosed = buttonClosed;
    buttonClosed = !buttonClosed;
    if (wasClosed) {
        CloseSettings();
    } else {
        OpenSettings();
    }
}

void GameManager::OpenSettings() {
    if (auto* a = settingAnim.Get()) a->SetTrigger("Open");
}

void GameManager::CloseSettings() {
    if (auto* a = settingAnim.Get()) a->SetTrigger("Close");
}

void GameManager::ShowQuitPopUp() {
    if (auto* c = CanvasOf(quitPopUp.Get())) c->sortingLayerName = "PopUp";
    Services::PlaySfx("Select");
}

void GameManager::HideQuitPopUp() {
    if (auto* c = CanvasOf(quitPopUp.Get())) c->sortingLayerName = "Hidden";
}

// Without a canvas this reads as not shown, so Escape then goes to ShowQuitPopUp, which still
// plays its sound.
bool GameManager::quitPopUpShown() const {
    auto* c = CanvasOf(quitPopUp.Get());
    return c && c->sortingLayerName == "PopUp";
}

void GameManager::QuitConfirmed() {
    engine::Debug::Log("Quit confirmed");
    engine::Application::Quit();
}

void GameManager::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // Back while the accessibility panel is open closes the panel (it hears the key itself).
    if (AccessibilityPanel* panel = AccessibilityPanel::Instance.Get(); panel && panel->shown()) return;
    // Back on the home screen asks first; back again while asking keeps playing.
    if (quitPopUpShown()) {
        HideQuitPopUp();
    } else {
        ShowQuitPopUp();
    }
}

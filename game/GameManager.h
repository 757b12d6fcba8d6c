#pragma once
// The home screen's buttons: Play, the store, rate us, a reduced settings toggle, and the quit
// confirmation that Esc (Android's back button) opens on the home screen.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

class GameManager : public engine::Behaviour {
  public:
    bool buttonClosed = false;
    engine::WeakRef<engine::GameObject> settingsButton, musicButton, sfxButton;
    engine::WeakRef<engine::Animator> settingAnim, musicAnim, sfxAnim;
    /// The quit confirmation: a pop-up whose canvas moves to "PopUp" to show and "Hidden" to hide.
    engine::WeakRef<engine::GameObject> quitPopUp;

    void PlayPressed();
    void OpenLatestLevel();
    void OpenStore();
    void RateUs();
    void SettingsClicked();
    void OpenSettings();
    void CloseSettings();

    void ShowQuitPopUp();
    void HideQuitPopUp();
    bool quitPopUpShown() const;
    /// The pop-up's "Quit" button: ends the app after this frame.
    void QuitConfirmed();

    void Start() override;
    void Update() override;
};

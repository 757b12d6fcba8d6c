#pragma once
// Navigation between the screens and the buttons of the level-complete panel; it also paces the
// interstitial ads asked for by the next-level button.
//
// The statics live for the run: `canShowAd` counts next-level presses since the last interstitial
// and `Enabled` is the navigation guard that the goal sequence lowers while the striker is pulled
// into the target (replay and back-to-levels do nothing meanwhile).
//
// Keys: Esc is the back button (Android's back arrives as Escape): the play screen goes back to
// the levels, the level and store screens go home. R replays in the play screen.
#include "engine/Component.h"

class SceneSwitch : public engine::Behaviour {
  public:
    /// Next-level presses counted towards the next interstitial; 0 at app start.
    static int canShowAd;
    /// Navigation guard; true at app start.
    static bool Enabled;

    /// Presses counted before an interstitial is asked for (the fifth press asks).
    static constexpr int kPressesBeforeAd = 4;
    /// Levels finished in the first run before its first interstitial is asked for.
    static constexpr int kFirstRunLevelsBeforeAd = 10;

    /// What Esc does on this screen.
    enum class EscapeAction { None, OpenLevel, OpenHome };
    EscapeAction onEscape = EscapeAction::None;
    /// R replays the level (the play screen).
    bool replayOnR = false;

    void OpenStore();
    void OpenLevel();
    void OpenHome();
    void NextLevel();
    void ReplayLevel();
    void InitCoins();

    void Update() override;
};

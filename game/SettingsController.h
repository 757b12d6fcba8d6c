#pragma once
// The settings cluster behind the settings button: pressing it slides the music and sound-effect
// buttons down out of their rest position (and opens the background behind them); pressing it
// again slides both back to the music button's rest position. The buttons are sprites with 2D
// colliders; during a slide (0.6 s) the colliders are off, so the cluster ignores taps.
//
// The switches are stored as "On" or "Off" under "MusicPref" and "SfxPref", which AudioHandler
// reads; the music is switched at once on AudioHandler's music source, without a fade.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

class SettingsController : public engine::Behaviour {
  public:
    static constexpr float kSlideSeconds = 0.6f;
    /// How far the buttons slide, in heights of their own sprite.
    static constexpr float kMusicSlide = 1.3f;
    static constexpr float kSfxSlide = 2.4f;
    /// The accessibility button slides to the right of the music button (under the rate-us
    /// button beside the settings button), this many of its heights across and kMusicSlide down.
    static constexpr float kAccessibilitySlide = 1.31f;

    /// True while the panel is closed.
    bool buttonClosed = true;
    engine::WeakRef<engine::GameObject> settingsButton, musicButton, sfxButton, settingsBg, rate_Us;
    /// The third button of the cluster, opening the accessibility panel; it slides and rests with
    /// the other two and takes no taps during a slide either. Optional.
    engine::WeakRef<engine::GameObject> accessibilityButton;
    /// Rest position of the slid buttons in their parent's space; (0, 0) until the first press
    /// takes it.
    engine::Vec2 originalPos;

    void SettingsClicked();
    void OpenSettings();
    void CloseSettings();
    void MusicPressed();
    void SfxPressed();
    /// Fires "Idle" on the settings button.
    void ResetButton();
    void RemoveListeners();
    void AddListeners();
    /// Slides one object from start to end in `time` seconds (cubic ease-out); the colliders
    /// take taps again when it arrives.
    void TweenMove(engine::GameObject* gameObj, engine::Vec2 start, engine::Vec2 end, float time);

    void Start() override;
};

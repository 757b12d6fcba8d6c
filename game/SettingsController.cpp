/*
 * Opens and closes the button cluster as a two-state switch: SettingsClicked turns the colliders
 * off, starts the slides and flips buttonClosed, and a finished slide turns the colliders on
 * again. Start makes sure both preferences exist and brings the button animators, and the music
 * source when the music is off, into line with them. MusicPressed and SfxPressed then toggle the
 * stored values and save at once.
 */
#include "game/SettingsController.h"

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/AudioHandler.h"

using engine::PlayerPrefs;

namespace {

void Fire(const engine::WeakRef<engine::GameObject>& go, const std::string& trigger) {
    if (!go) return;
    if (auto* animator = go->GetComponent<engine::Animator>()) animator->SetTrigger(trigger);
}

// Positions are taken in the parent's space, so a cluster that moves as a whole (on a window
// resize) keeps its slides and rest position.
engine::Vec2 Position2D(engine::GameObject* go) {
    engine::Vec3 p = go->transform()->localPosition();
    return {p.x, p.y};
}

// Height of the object's sprite in world units, scale included.
float SpriteHeight(engine::GameObject* go) {
    auto* renderer = go->GetComponent<engine::SpriteRenderer>();
    // A height of 0 gives a slide that ends where it starts; it still runs, so its completion
    // still restores the colliders.
    if (!renderer || !renderer->sprite) return 0;
    return renderer->sprite->size().y * go->transform()->lossyScale().y;
}

void SetColliders(std::initializer_list<engine::GameObject*> objects, bool on) {
    for (engine::GameObject* go : objects) {
        if (!go) continue;
        for (auto* collider : go->GetComponents<engine::Collider2D>()) collider->SetEnabled(on);
    }
}

// Writes "On" only when the key is absent, so a stored "Off" survives. The other methods compare
// the text with "On" and Start uses it as a trigger name, so the key has to hold a word.
void EnsureSwitch(const std::string& key) {
    if (PlayerPrefs::HasKey(key)) return;
    PlayerPrefs::SetString(key, "On");
    PlayerPrefs::Save();
}

}  // namespace

void SettingsController::Start() {
    buttonClosed = true;
    EnsureSwitch("MusicPref");
    EnsureSwitch("SfxPref");
    if (PlayerPrefs::GetString("MusicPref") == "Off") {
        if (engine::AudioSource* music = AudioHandler::bgAudioSource.Get()) {
            music->mute = true;
            music->Stop();
        }
    }
    // The stored words double as the names of the animator triggers.
    Fire(musicButton, PlayerPrefs::GetString("MusicPref"));
    Fire(sfxButton, PlayerPrefs::GetString("SfxPref"));
}

void SettingsController::SettingsClicked() {
    // Has to come before OpenSettings, whose slide moves the music button away from the position
    // recorded here.
    if (originalPos == engine::Vec2{0, 0} && musicButton) originalPos = Position2D(musicButton.Get());
    // Taps are shut out before the slides start, so a second press cannot reverse them half way.
    RemoveListeners();
    if (buttonClosed) {
        Fire(settingsButton, "Open");
        OpenSettings();
    } else {
        Fire(settingsButton, "Close");
        CloseSettings();
    }
    buttonClosed = !buttonClosed;
}

// Targets are worked out from where the buttons are now, so a second call while open would push
// them further down. SettingsClicked avoids this by alternating on buttonClosed.
void SettingsController::OpenSettings() {
    Fire(settingsBg, "Open");
    if (engine::GameObject* music = musicButton.Get()) {
        engine::Vec2 p = Position2D(music);
        // A sprite 1.5 high at scale 2 counts as 3 units, so the music button drops 3.9 and a
        // sound-effect button of that size 7.2.
        TweenMove(music, p, {p.x, p.y - kMusicSlide * SpriteHeight(music)}, kSlideSeconds);
    }
    if (engine::GameObject* sfx = sfxButton.Get()) {
        engine::Vec2 p = Position2D(sfx);
        TweenMove(sfx, p, {p.x, p.y - kSfxSlide * SpriteHeight(sfx)}, kSlideSeconds);
    }
    if (engine::GameObject* access = accessibilityButton.Get()) {
        engine::Vec2 p = Position2D(access);
        float h = SpriteHeight(access);
        // With h = 1, a button resting at (2, 5) ends at (3.31, 3.7).
        TweenMove(access, p, {p.x + kAccessibilitySlide * h, p.y - kMusicSlide * h}, kSlideSeconds);
    }
}

void SettingsController::CloseSettings() {
    Fire(settingsButton, "Close");
    // Both buttons come back to one rest position, the music button's.
    if (engine::GameObject* music = musicButton.Get())
        TweenMove(music, Position2D(music), originalPos, kSlideSeconds);
    if (engine::GameObject* sfx = sfxButton.Get())
        TweenMove(sfx, Position2D(sfx), originalPos, kSlideSeconds);
    if (engine::GameObject* access = accessibilityButton.Get())
        TweenMove(access, Position2D(access), originalPos, kSlideSeconds);
}

void SettingsController::TweenMove(engine::GameObject* gameObj, engine::Vec2 start, engine::Vec2 end,
                                   float time) {
    if (!gameObj) return;
    // The tween's callbacks can run after either object is destroyed, so both are held weakly and
    // looked up at each call.
    engine::WeakRef<engine::GameObject> target(gameObj);
    engine::WeakRef<SettingsController> self(this);
    engine::Tween::To(
        this, gameObj->name, start, end, time, engine::Ease::CubicOut,
        [target](engine::Vec2 p) {
            if (engine::GameObject* go = target.Get()) go->transform()->SetLocalPosition({p.x, p.y, 0});
        },
        [self] {
            // Each slide's end enables the whole cluster, not just its own button. That fits
            // because the slides of one press start together and last equally long.
            if (SettingsController* s = self.Get()) s->AddListeners();
        });
}

// The preference and the button's look change even without a music source; only the playback step
// is skipped.
void SettingsController::MusicPressed() {
    engine::AudioSource* music = AudioHandler::bgAudioSource.Get();
    if (PlayerPrefs::GetString("MusicPref") == "On") {
        Fire(musicButton, "Off");
        if (music) {
            music->mute = true;
            music->Stop();
        }
        PlayerPrefs::SetString("MusicPref", "Off");
    } else {
        Fire(musicButton, "On");
        if (music) {
            music->mute = false;
            music->Play();
        }
        PlayerPrefs::SetString("MusicPref", "On");
    }
    PlayerPrefs::Save();
}

void SettingsController::SfxPressed() {
    // Nothing is muted here: ShockWaveHandler::PlayAudio, for one, asks AudioHandler::SfxOn() at
    // each hit.
    std::string value = PlayerPrefs::GetString("SfxPref") == "On" ? "Off" : "On";
    Fire(sfxButton, value);
    PlayerPrefs::SetString("SfxPref", value);
    PlayerPrefs::Save();
}

void SettingsController::ResetButton() {
    Fire(settingsButton, "Idle");
}

void SettingsController::RemoveListeners() {
    // The list must match the one in AddListeners, or an object would stay deaf to taps after a
    // slide.
    SetColliders(
        {settingsButton.Get(), musicButton.Get(), sfxButton.Get(), rate_Us.Get(), accessibilityButton.Get()},
        false);
}

void SettingsController::AddListeners() {
    SetColliders(
        {settingsButton.Get(), musicButton.Get(), sfxButton.Get(), rate_Us.Get(), accessibilityButton.Get()},
        true);
}

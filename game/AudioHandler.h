#pragma once
// All music and sound effects of the game: one long-lived component on the object "AudioHandler",
// with two audio sources, the music (first) and the effects (second).
//
// The first AudioHandler becomes Instance and survives every scene load; a copy built by a later
// scene destroys its own object at creation. The player's switches "MusicPref" and "SfxPref" ("On"
// or "Off") are read here and written by the settings panel. On the very first run ("MusicPref"
// not stored yet) the music plays by itself: the music source is built with playOnAwake.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

class AudioHandler : public engine::Behaviour {
  public:
    /// The live AudioHandler; empty before the first one is created. Reset at every app start.
    static engine::WeakRef<AudioHandler> Instance;
    /// The music source, the first audio source of Instance's object (set before its first frame).
    static engine::WeakRef<engine::AudioSource> bgAudioSource;
    /// The effects source, the second audio source of Instance's object.
    static engine::WeakRef<engine::AudioSource> sfxAudioSource;
    /// The level-selection page (1-based) to reopen; 1 once the handler has started.
    static int LevelLastPage;

    // Set by the scene (CreateObject loads them by name).
    engine::AudioClipPtr shootClip, backClip, selectClip, playClip, levelCompleteClip, electricClip,
        powerUpClip, wallHitClip, coinTrail;

    /// Plays the effect named exactly "Shoot", "Back", "Select", "Play", "LevelComplete", "Electric",
    /// "PowerUp", "WallHit" or "CoinTrail" once on the effects source; "StopAll" stops that source.
    /// Nothing plays while "SfxPref" is "Off"; other names play nothing.
    void PlaySfx(const std::string& sfxName);
    /// Whether sound effects may sound: "SfxPref" absent or anything but "Off". Every effect of
    /// the game asks this, also those played on other objects' sources (the striker's hits).
    static bool SfxOn();
    /// With "MusicPref" "On": mutes and stops the music source of the object "AudioHandler".
    void PauseMusic();

    /// Builds the "AudioHandler" object in `scene`: this component, a looping music source that
    /// plays by itself (group Music, clip "Music") and an effects source, with the nine effect
    /// clips loaded by name from the generated sounds. Every scene builder that can be the first
    /// scene calls it; the copies remove themselves.
    static engine::GameObject* CreateObject(engine::Scene& scene);

    void Awake() override;
    void Start() override;
};

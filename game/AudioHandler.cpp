#include "game/AudioHandler.h"

#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "game/AudioFadeController.h"

engine::WeakRef<AudioHandler> AudioHandler::Instance;
engine::WeakRef<engine::AudioSource> AudioHandler::bgAudioSource;
engine::WeakRef<engine::AudioSource> AudioHandler::sfxAudioSource;
int AudioHandler::LevelLastPage = 1;

KESTRUN_STATIC_RESET(AudioHandler, [] {
    AudioHandler::Instance.Reset();
    AudioHandler::bgAudioSource.Reset();
    AudioHandler::sfxAudioSource.Reset();
    AudioHandler::LevelLastPage = 1;
});

namespace {

using ClipField = engine::AudioClipPtr AudioHandler::*;

// Effect names and their clips; the names double as the generated sound files' names.
const std::pair<const char*, ClipField> kEffects[] = {
    {"Shoot", &AudioHandler::shootClip},
    {"Back", &AudioHandler::backClip},
    {"Select", &AudioHandler::selectClip},
    {"Play", &AudioHandler::playClip},
    {"LevelComplete", &AudioHandler::levelCompleteClip},
    {"Electric", &AudioHandler::electricClip},
    {"PowerUp", &AudioHandler::powerUpClip},
    {"WallHit", &AudioHandler::wallHitClip},
    {"CoinTrail", &AudioHandler::coinTrail},
};

constexpr float kMusicFadeTime = 0.5f;

}  // namespace

void AudioHandler::Awake() {
    if (AudioHandler* live = Instance.Get(); live && live != this && !live->IsDestroyRequested()) {
        // A copy from a later scene: the first one keeps playing.
        engine::Object::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void AudioHandler::Start() {
    LevelLastPage = 1;
    auto sources = gameObject()->GetComponents<engine::AudioSource>();
    bgAudioSource = sources.size() > 0 ? sources[0] : nullptr;
    sfxAudioSource = sources.size() > 1 ? sources[1] : nullptr;
    if (sources.size() < 2)
        engine::Debug::LogWarning("AudioHandler needs two audio sources (music, effects); it has " +
                                  std::to_string(sources.size()));

    if (!engine::PlayerPrefs::HasKey("MusicPref")) return;  // first run: the music source as built
    engine::AudioSource* music = bgAudioSource.Get();
    if (!music) return;
    if (engine::PlayerPrefs::GetString("MusicPref") == "On")
        StartRoutine(AudioFadeController::FadeIn(music, kMusicFadeTime));
    else
        music->Stop();
}

bool AudioHandler::SfxOn() {
    return !(engine::PlayerPrefs::HasKey("SfxPref") && engine::PlayerPrefs::GetString("SfxPref") == "Off");
}

void AudioHandler::PlaySfx(const std::string& sfxName) {
    if (!SfxOn()) return;
    engine::AudioSource* sfx = sfxAudioSource.Get();
    if (!sfx) {
        engine::Debug::LogDebug("PlaySfx(" + sfxName + "): no effects source yet");
        return;
    }
    sfx->SetVolume(1.0f);
    if (sfxName == "StopAll") {
        sfx->Stop();
        return;
    }
    for (const auto& [name, field] : kEffects)
        if (sfxName == name) {
            sfx->PlayOneShot(this->*field);
            return;
        }
}

void AudioHandler::PauseMusic() {
    if (engine::PlayerPrefs::GetString("MusicPref", "") != "On") return;
    engine::GameObject* go = engine::GameObject::Find("AudioHandler");
    if (!go) return;
    if (auto* music = go->GetComponent<engine::AudioSource>()) {
        music->mute = true;
        music->Stop();
    }
}

engine::GameObject* AudioHandler::CreateObject(engine::Scene& scene) {
    engine::Engine::BuildScope scope;  // Awake runs once the object is complete
    engine::GameObject* go = scene.CreateGameObject("AudioHandler");
    auto* handler = go->AddComponent<AudioHandler>();

    auto* music = go->AddComponent<engine::AudioSource>();
    music->clip = engine::AudioClip::Load("Music");
    music->loop = true;
    // So the music sounds on the very first run. Once the switch is stored, Start fades it in or
    // keeps it off: a player who switched it off hears not even one frame of it.
    music->playOnAwake = !engine::PlayerPrefs::HasKey("MusicPref");
    music->group = engine::AudioGroup::Music;

    auto* effects = go->AddComponent<engine::AudioSource>();
    effects->playOnAwake = false;

    // Clips in use are shared, so a scene's copy (which removes itself) costs no loading.
    for (const auto& [name, field] : kEffects) handler->*field = engine::AudioClip::Load(name);
    return go;
}

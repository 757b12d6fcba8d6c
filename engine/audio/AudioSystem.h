#pragma once
// The engine's audio: moves every playing AudioSource on once per frame and drives a backend.
//
//   engine.AddSystem(headless ? AudioSystem::CreateSilent() : AudioSystem::CreateWithDevice());
//
// CreateWithDevice opens SDL_mixer; when the device cannot be opened it logs one warning
// ("Couldn't open audio: <reason> — continuing without sound") and runs silent. Headless runs
// and tests use the silent backend, which keeps isPlaying/time exactly as with sound.
//
// Frame hooks: BeginFrame advances sources by the real frame time and ends finished sounds, so
// the frame's game code sees up-to-date state; EndFrame sends volumes to the device after all
// of the frame's changes (fades, mute). Ducking eases the music group to kDuckedLevel over
// kDuckSeconds of real time and back.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"

namespace engine {

class AudioSystem : public EngineSystem {
  public:
    /// Level of the music group while ducked.
    static constexpr float kDuckedLevel = 0.25f;
    /// Real seconds for the music to go from full to ducked level, or back.
    static constexpr float kDuckSeconds = 0.3f;

    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    static std::unique_ptr<AudioSystem> CreateSilent();
    static std::unique_ptr<AudioSystem> CreateWithDevice();

    /// The current engine's audio system, or nullptr.
    static AudioSystem* Current();
    /// Lowers (true) or restores (false) the music sources of the current engine, smoothly.
    /// Without an audio system it does nothing.
    static void SetDucked(bool ducked);
    static bool IsDucked();

    AudioBackend& backend() { return *backend_; }
    bool silent() const;
    /// The music group's current level: 1 normally, kDuckedLevel once fully ducked.
    float duckLevel() const { return duckLevel_; }
    float GroupLevel(AudioGroup group) const { return group == AudioGroup::Music ? duckLevel_ : 1.f; }

    void BeginFrame() override;
    void EndFrame() override;
    /// Every frame while a clip plays to its end or the music is being ducked (looping voices
    /// change nothing by themselves).
    double SecondsUntilChange() const override;

  private:
    friend class AudioSource;
    void Track(AudioSource* source);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<WeakRef<AudioSource>> playing_;
    bool ducked_ = false;
    float duckLevel_ = 1;
};

}  // namespace engine

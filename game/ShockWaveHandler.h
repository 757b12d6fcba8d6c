#pragma once
// Contact feedback for the body it sits on: every collision leaves a shock-wave burst
// ("Prefabs/ShockWave") at the first contact point and plays the carrier's own hit sound; a hit
// on a wall of the board (an object whose name contains "TileMap") also shakes the camera for
// 0.25 s by 0.1 units. The bursts remove themselves when they have played.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioClip.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

class ShockWaveHandler : public engine::Behaviour {
  public:
    static constexpr const char* kBurstPrefab = "Prefabs/ShockWave";
    static constexpr float kShakeDuration = 0.25f;
    static constexpr float kShakeMagnitude = 0.1f;

    /// The burst made at the latest contact.
    engine::WeakRef<engine::ParticleSystem> particleSystemObj;
    /// The carrier's own audio source, if it has one, and its clip (the hit sound).
    engine::WeakRef<engine::AudioSource> audioSource;
    engine::AudioClipPtr clip;

    void Start() override;
    void OnCollisionEnter2D(engine::Collision2D& collision) override;
    /// Moves the latest burst to the first contact point (z 0) and plays it.
    void PlayParticle(engine::Collision2D& collision);
    /// Plays the hit sound once over whatever the source plays, at min(vol, 1).
    virtual void PlayAudio(float vol);
};

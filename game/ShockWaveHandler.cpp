/*
 * Answers a collision with a sound and, unless reduced motion is on, a burst and perhaps a camera
 * shake. Start caches the audio source and clip that PlayAudio needs; OnCollisionEnter2D creates
 * the burst and stores it in particleSystemObj, where PlayParticle picks it up.
 */
#include "game/ShockWaveHandler.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/Accessibility.h"
#include "game/AudioHandler.h"
#include "game/CameraShake.h"

void ShockWaveHandler::Start() {
    auto* source = GetComponent<engine::AudioSource>();
    audioSource = source;
    clip = source ? source->clip : nullptr;
}

void ShockWaveHandler::OnCollisionEnter2D(engine::Collision2D& collision) {
    // Reduced motion: the hit is heard, not flashed, and the view stays still.
    if (Accessibility::reducedMotion()) {
        PlayAudio(1);
        return;
    }
    // Starting at the body's own position gives the burst a sensible place even when the collision
    // reports no contact point.
    engine::GameObject* burst = engine::Instantiate(kBurstPrefab, transform()->position());
    particleSystemObj = burst ? burst->GetComponentInChildren<engine::ParticleSystem>() : nullptr;
    PlayParticle(collision);
    PlayAudio(1);

    engine::GameObject* other = collision.gameObject();
    // A substring match, so a name such as "TileMap (2)" counts as a wall too.
    if (other && other->name.find("TileMap") != std::string::npos)
        if (CameraShake* shake = CameraShake::Instance.Get())
            StartRoutine(shake->Shake(kShakeDuration, kShakeMagnitude));
}

void ShockWaveHandler::PlayParticle(engine::Collision2D& collision) {
    engine::ParticleSystem* burst = particleSystemObj.Get();
    if (!burst) return;
    if (collision.contactCount() > 0) {
        engine::Vec2 p = collision.GetContact(0).point;
        burst->transform()->SetPosition({p.x, p.y, 0});
    }
    burst->Play();
}

void ShockWaveHandler::PlayAudio(float vol) {
    engine::AudioSource* source = audioSource.Get();
    if (!source || !clip || !AudioHandler::SfxOn()) return;  // the effects switch covers hits too
    // Caps the top only: 1.5 becomes 1 and 0.4 stays. The volume remains set on the source
    // afterwards.
    source->SetVolume(std::min(vol, 1.f));
    source->PlayOneShot(clip);
}

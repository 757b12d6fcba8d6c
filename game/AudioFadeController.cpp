#include "game/AudioFadeController.h"

#include "engine/Debug.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"

namespace {
// A fade time of zero or less would divide by zero: such a fade finishes in its first step.
bool Instant(float fadeTime, const char* which) {
    if (fadeTime > 0) return false;
    engine::Debug::LogWarning(std::string(which) + ": fade time " + std::to_string(fadeTime) +
                              " is not positive; fading at once");
    return true;
}
}  // namespace

engine::Routine AudioFadeController::FadeIn(engine::AudioSource* audioSource, float FadeTime) {
    engine::WeakRef<engine::AudioSource> source(audioSource);
    if (!source) co_return;
    const bool instant = Instant(FadeTime, "FadeIn");
    source->SetVolume(0);
    source->Play();
    // The step factor is 0.2, not 1: the ramp is five times as long as FadeTime.
    while (!instant && source && source->volume() < 1.0f) {
        source->SetVolume(source->volume() + 0.2f * engine::Time::deltaTime() / FadeTime);
        co_await engine::NextFrame();
    }
    if (source) source->SetVolume(1.0f);
}

engine::Routine AudioFadeController::FadeOut(engine::AudioSource* audioSource, float FadeTime) {
    engine::WeakRef<engine::AudioSource> source(audioSource);
    if (!source) co_return;
    const bool instant = Instant(FadeTime, "FadeOut");
    const float startVolume = source->volume();
    while (!instant && source && source->volume() > 0) {
        source->SetVolume(source->volume() - startVolume * engine::Time::deltaTime() / FadeTime);
        co_await engine::NextFrame();
    }
    if (!source) co_return;
    source->Stop();
    source->SetVolume(startVolume);
}

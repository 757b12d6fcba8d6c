#pragma once
// Volume ramps for a music source, as timed routines that the caller starts on its component:
//   StartRoutine(AudioFadeController::FadeIn(source, 0.5f));
// Both step once per frame on game time and end quietly if the source goes away.
#include "engine/Routine.h"

namespace engine {
class AudioSource;
}

class AudioFadeController {
  public:
    /// Starts the source at volume 0 and raises it by 0.2 x frame time / FadeTime per frame until
    /// it reaches exactly 1.0, so the ramp takes 5 x FadeTime seconds.
    static engine::Routine FadeIn(engine::AudioSource* audioSource, float FadeTime);
    /// Lowers the volume to 0 in FadeTime seconds, then stops the source and puts its volume back.
    static engine::Routine FadeOut(engine::AudioSource* audioSource, float FadeTime);
};

#pragma once
// Where sound goes: the device (SDL_mixer) or nowhere (the null backend).
//
// The backend only makes noise. What is playing, for how long and when a sound ends is decided by
// AudioSource/AudioSystem on the frame clock, so game logic behaves the same with and without a
// device. A backend never fails loudly: a voice it cannot play gets handle 0 and stays silent.
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// "null" or "mixer".
    virtual const char* name() const = 0;
    /// Starts a voice at the given output volume (0..1); returns its handle, 0 when silent.
    virtual int Start(const AudioClipPtr& clip, bool loop, float volume) = 0;
    /// Output volume and pause state of a voice; called every frame for every voice.
    virtual void Set(int handle, float volume, bool paused) = 0;
    /// Cuts a voice off now.
    virtual void Stop(int handle) = 0;
    /// The voice's clip has run its length: let the device finish the last buffer, then reuse it.
    virtual void Release(int handle) = 0;
    /// Once per frame: housekeeping (free finished channels and unused decoded clips).
    virtual void Update() {}
};

}  // namespace engine

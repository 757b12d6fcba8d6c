#pragma once
// The silent backend: headless runs, tests, and any run whose audio device cannot be opened.
// Voices get handles so callers cannot tell the difference; nothing is decoded or played.
#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
  public:
    const char* name() const override { return "null"; }
    int Start(const AudioClipPtr& clip, bool loop, float volume) override;
    void Set(int, float, bool) override {}
    void Stop(int) override {}
    void Release(int) override {}

  private:
    int nextHandle_ = 1;
};

}  // namespace engine

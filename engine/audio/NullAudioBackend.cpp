#include "engine/audio/NullAudioBackend.h"

namespace engine {

int NullAudioBackend::Start(const AudioClipPtr& clip, bool /*loop*/, float /*volume*/) {
    return clip ? nextHandle_++ : 0;
}

}  // namespace engine

#pragma once

#include "tools/sound-gen/AudioClip.h"
#include "tools/sound-gen/Score.h"

namespace soundgen {

// Plays a score through the instruments and a small mixing desk (side-chain ducking, chorus on the pad,
// ping-pong delay, room reverb) into a stereo loop exactly one score long.
//
// Everything is rendered "on a circle": notes and effect tails that run past the loop end are added
// back at its start, and every effect is run in its steady state (primed with the loop's own ending),
// so the last sample flows into the first as if the piece had always been looping.
class MusicRenderer {
  public:
    static AudioClip Render(const Score& score);
};

}  // namespace soundgen

#pragma once

#include "tools/sound-gen/AudioClip.h"

namespace soundgen {

// The game's one-shot sound effects, mono, each built from a few synthesised layers and pitched in the
// music's key (C major) so effects never clash with the background loop.
class EffectSynth {
  public:
    static AudioClip Shoot();          // slingshot release: rising "fwip" over a soft thump and air
    static AudioClip Back();           // two soft falling blips
    static AudioClip Select();         // one bright rising blip
    static AudioClip Play();           // quick rising C major arpeggio of glass bells
    static AudioClip LevelComplete();  // bell fanfare into a warm Cmaj9 chord with sparkles
    static AudioClip Electric();       // crackling neon buzz
    static AudioClip PowerUp();        // wobbling upward sweep capped by a chime
    static AudioClip WallHit();        // short wooden "tock" with a faint glassy ping
    static AudioClip CoinTrail();      // two-note coin ding trailing sparkles
};

}  // namespace soundgen

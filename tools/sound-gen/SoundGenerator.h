#pragma once

#include <string>
#include <vector>

#include "tools/sound-gen/AudioClip.h"

namespace soundgen {

// Renders the whole audio set and writes it as <name>.wav files.
class SoundGenerator {
  public:
    // Effects peak here; the music sits lower so effects always read clearly over it.
    static constexpr double kEffectPeakDb = -3.0;
    static constexpr double kMusicPeakDb = -7.0;

    // The nine effects followed by "Music", each normalised to its peak level.
    static std::vector<AudioClip> RenderAll();
    // Scales the clip so its highest absolute sample sits at `peakDb` dBFS (a silent clip stays silent).
    static void Normalise(AudioClip& clip, double peakDb);
    // Creates `outDir` if needed and writes every clip; on failure returns false with the reason.
    static bool WriteAll(const std::string& outDir, std::string& error,
                         std::vector<AudioClip>* rendered = nullptr);
};

}  // namespace soundgen

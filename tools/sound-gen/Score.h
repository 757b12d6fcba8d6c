#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

// The background piece as note lists: 32 bars at 90 beats per minute in C major / A minor, four
// eight-bar sections (intro groove, theme, bridge over ii-V-I-vi, theme variation with a borrowed
// minor iv) that circle back to the start. Times are in beats from the top of the loop.
class Score {
  public:
    static constexpr int kBars = 32;
    static constexpr int kBeatsPerBar = 4;
    // 90 BPM at 44.1 kHz is exactly 29400 samples a beat, so every bar and the loop land on whole samples.
    static constexpr std::size_t kSamplesPerBeat = 29400;
    static constexpr std::size_t kLoopFrames = kSamplesPerBeat * kBeatsPerBar * kBars;

    struct Note {
        double beat = 0.0;
        double length = 1.0;
        int midi = 60;
        float velocity = 1.0f;
        float pan = 0.0f;
        float tone = 0.5f;  // instrument-specific colour (pluck brightness)
    };

    enum class Drum { Kick, Snare, Hat, OpenHat, Swell };

    struct Hit {
        Drum drum = Drum::Kick;
        double beat = 0.0;
        float velocity = 1.0f;
        double length = 0.0;  // beats, for the swell
        float pan = 0.0f;
    };

    std::vector<Note> pad;
    std::vector<Note> bass;
    std::vector<Note> arp;
    std::vector<Note> lead;
    std::vector<Note> bell;
    std::vector<Hit> drums;

    static Score Compose();
    static double SecondsPerBeat();
};

}  // namespace soundgen

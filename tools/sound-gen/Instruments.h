#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace soundgen {

// The voices every sound is built from. Each call renders one note and adds it into a target buffer.
class Instruments {
  public:
    // Where a voice is added. A mono target ignores pan. A wrapping target is one music loop long:
    // whatever rings past its end continues at its start, which is what makes the loop seamless.
    struct Target {
        float* left = nullptr;
        float* right = nullptr;
        std::size_t frames = 0;
        bool wrap = false;
    };

    struct Note {
        double start = 0.0;  // seconds
        double gate = 0.1;   // seconds the key is held
        double midi = 69.0;
        float velocity = 1.0f;
        float pan = 0.0f;
    };

    // Low-pass cutoff in Hz for a given target sample index, so pad brightness can follow the song.
    using CutoffCurve = std::function<double(std::size_t)>;

    // Three detuned band-limited saws through a soft low-pass, spread across the stereo field.
    static void Pad(const Target& target, const Note& note, std::uint64_t seed, const CutoffCurve& cutoff);
    // Round synth bass: sine body plus a filtered saw for definition on small speakers.
    static void Bass(const Target& target, const Note& note);
    // Short plucked pulse with a closing filter; `brightness` in [0, 1].
    static void Pluck(const Target& target, const Note& note, float brightness);
    // Soft flute-like lead: a few sine partials, a hint of filtered square, delayed vibrato.
    static void Lead(const Target& target, const Note& note);
    // Two-operator FM bell; `ratio` is modulator / carrier frequency, `decay` the time constant in seconds.
    static void Bell(const Target& target, const Note& note, double decay, double ratio, double index);
    static void Kick(const Target& target, double start, float velocity);
    static void Snare(const Target& target, double start, float velocity, std::uint64_t seed);
    static void Hat(const Target& target, double start, float velocity, bool open, float pan,
                    std::uint64_t seed);
    // Filtered noise rising into a downbeat.
    static void Swell(const Target& target, double start, double length, float velocity, std::uint64_t seed);
};

}  // namespace soundgen

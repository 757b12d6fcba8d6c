/*
 * Renders one-shot mono effects by summing synthesised layers into a silent clip. An effect sizes
 * its clip with Blank, adds tones, noise bands and Instruments voices at offsets in seconds, and
 * calls Finish last to trim the offset and fade both ends. Phases count cycles, not radians, and
 * advance by frequency times kDt, so pitch can move mid-layer without a step in the waveform.
 * Random generators are local with fixed seeds, so effects share no state and can be rendered in
 * any order.
 */
#include "tools/sound-gen/EffectSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/sound-gen/Instruments.h"
#include "tools/sound-gen/OnePole.h"
#include "tools/sound-gen/Rng.h"
#include "tools/sound-gen/Svf.h"
#include "tools/sound-gen/Waveform.h"

namespace soundgen {
namespace {

constexpr double kDt = 1.0 / kSampleRate;

// The buffer starts at zero because layers are added with +=. Its length is final here: a layer
// that runs past it is cut, not grown.
AudioClip Blank(const std::string& name, double seconds) {
    AudioClip clip;
    clip.name = name;
    clip.channels = 1;
    clip.samples.assign(static_cast<std::size_t>(std::llround(seconds * kSampleRate)), 0.0f);
    return clip;
}

// Borrows the clip's buffer, so samples must not be resized while the target is in use. The null
// right channel makes it mono, and wrap is off so that tails stop at the clip's end.
Instruments::Target Into(AudioClip& clip) {
    return {clip.samples.data(), nullptr, clip.samples.size(), false};
}

// Exponential fall rescaled to start at exactly 1 and reach exactly 0 at length. With tau 0.06 and
// length 0.3, the raw curve would still be at 0.0067 at the end; subtracting that and dividing by
// 0.9933 closes the gap.
double Decay(double t, double tau, double length) {
    // Past length the rescaled formula would turn negative and bring the layer back inverted.
    if (t >= length) return 0.0;
    const double end = std::exp(-length / tau);
    return (std::exp(-t / tau) - end) / (1.0 - end);
}

// Raised-cosine fade from 0 to 1, with 0.5 at half the attack. Units only have to match: the
// layers pass seconds, Finish passes sample counts.
double Rise(double t, double attack) {
    if (t >= attack) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
}

// Removes any DC the layers left and guarantees a silent first and last sample: no click at either end.
void Finish(AudioClip& clip) {
    // The high-pass runs before the fades, because its output need not be zero at the ends.
    OnePole dc(15.0);
    for (float& s : clip.samples) s = dc.Highpass(s);
    const std::size_t n = clip.samples.size();
    // Capping each fade at a quarter of the clip keeps the two from overlapping on very short
    // clips.
    const std::size_t fadeIn = std::min<std::size_t>(n / 4, static_cast<std::size_t>(0.0015 * kSampleRate));
    const std::size_t fadeOut = std::min<std::size_t>(n / 4, static_cast<std::size_t>(0.012 * kSampleRate));
    for (std::size_t i = 0; i < fadeIn; ++i)
        clip.samples[i] *= static_cast<float>(Rise(static_cast<double>(i), static_cast<double>(fadeIn)));
    // Mirrors the fade-in from the back: i = 0 is the last sample and gets gain 0.
    for (std::size_t i = 0; i < fadeOut; ++i) {
        clip.samples[n - 1 - i] *=
            static_cast<float>(Rise(static_cast<double>(i), static_cast<double>(fadeOut)));
    }
    // Clips under four samples get no fade at all, so the ends are zeroed explicitly. An empty
    // clip has no front or back to touch.
    if (n > 0) {
        clip.samples.front() = 0.0f;
        clip.samples.back() = 0.0f;
    }
}

// A clean sine blip with a partial an octave up and a pitch glide of `bend` semitones into the note.
void Blip(AudioClip& clip, double start, double midi, double length, double bend, double tau, float level) {
    const auto first = static_cast<std::size_t>(std::llround(start * kSampleRate));
    const double f = Waveform::MidiToHz(midi);
    double phase = 0.0;
    // A start beyond the clip's end adds nothing, since the loop never runs.
    for (std::size_t i = first; i < clip.samples.size(); ++i) {
        const double t = static_cast<double>(i - first) * kDt;
        if (t >= length) break;
        // The bend shrinks with an 18 ms time constant. With bend -4 the pitch starts 4 semitones
        // low, at 0.794 times f, and is about 1.5 semitones low after 18 ms. Phase is accumulated
        // because multiplying a changing frequency by t would give the wrong pitch.
        phase += f * std::exp2(bend * std::exp(-t / 0.018) / 12.0) * kDt;
        const double tone =
            Waveform::Sine(phase) + 0.18 * Waveform::Sine(2.0 * phase) + 0.05 * Waveform::Triangle(phase);
        clip.samples[i] += static_cast<float>(tone * Rise(t, 0.003) * Decay(t, tau, length) * level);
    }
}

// Adds a burst of band-passed noise whose centre glides from fromHz to toHz over length. Both
// frequencies must be above zero, as the glide uses their ratio.
void Noise(AudioClip& clip, double start, double length, double fromHz, double toHz, double q, double attack,
           double tau, float level, std::uint64_t seed) {
    const auto first = static_cast<std::size_t>(std::llround(start * kSampleRate));
    Rng rng(seed);
    // Two band-passes in a row: the band stays focused and no hiss reaches the top octave.
    Svf bp1;
    Svf bp2;
    for (std::size_t i = first; i < clip.samples.size(); ++i) {
        const double t = static_cast<double>(i - first) * kDt;
        if (t >= length) break;
        // Filter coefficients are refreshed every 16 samples to save work. Counting from first
        // makes the very first sample set them before the filters are used.
        if (((i - first) & 15) == 0) {
            // The glide is even in pitch rather than in Hz: from 600 to 2600 it passes about 1249
            // halfway, not 1600.
            const double fc = fromHz * std::pow(toHz / fromHz, std::min(1.0, t / length));
            bp1.Set(fc, q);
            bp2.Set(fc, q);
        }
        const double v = bp2.Bandpass(bp1.Bandpass(rng.NextBipolar()));
        clip.samples[i] += static_cast<float>(v * Rise(t, attack) * Decay(t, tau, length) * level);
    }
}

}  // namespace

AudioClip EffectSynth::Shoot() {
    AudioClip clip = Blank("Shoot", 0.36);
    // Rising tone: the ball leaving the sling.
    double phase = 0.0;
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // Runs from 0 to 1 over the first 85 ms, then holds.
        const double sweep = std::min(1.0, t / 0.085);
        // An ease-out climb of 1.7 octaves, fast at first: 300 Hz at the start, about 726 Hz
        // halfway through the sweep and 975 Hz at its end. After that the last factor lets the
        // pitch sag slightly, by 1.6% after another 0.2 s.
        const double f = 300.0 * std::exp2(1.7 * (1.0 - (1.0 - sweep) * (1.0 - sweep))) *
                         (1.0 - 0.08 * std::max(0.0, t - 0.085));
        phase += f * kDt;
        const double tone = 0.8 * Waveform::Triangle(phase) + 0.5 * Waveform::Sine(phase);
        clip.samples[i] += static_cast<float>(tone * Rise(t, 0.004) * Decay(t, 0.06, 0.3) * 0.5);
    }
    // Air rushing past, opening upward with the tone.
    Noise(clip, 0.0, 0.3, 600.0, 2600.0, 1.6, 0.012, 0.06, 1.2f, 0x73686f74u);
    // Soft thump of the release.
    double low = 0.0;
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The thump drops from 125 Hz towards 65 Hz, most of it within the first few tens of
        // milliseconds.
        low += (65.0 + 60.0 * std::exp(-t / 0.02)) * kDt;
        clip.samples[i] +=
            static_cast<float>(Waveform::Sine(low) * Rise(t, 0.002) * Decay(t, 0.035, 0.2) * 0.6);
    }
    // Has to follow the last layer, or anything added later would miss the fades.
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::Back() {
    AudioClip clip = Blank("Back", 0.24);
    // This blip lasts until 0.09 s and the next starts at 0.075 s, so the two overlap for 15 ms
    // and leave no gap.
    Blip(clip, 0.0, 79, 0.09, 0.0, 0.04, 0.8f);    // G5
    Blip(clip, 0.075, 72, 0.16, 0.6, 0.05, 0.9f);  // C5, gliding down into pitch
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::Select() {
    AudioClip clip = Blank("Select", 0.14);
    Blip(clip, 0.0, 81, 0.13, -4.0, 0.035, 1.0f);  // A5, swept up into pitch
    // Equal start and end frequencies hold the band still, giving a 20 ms tick that marks the
    // onset.
    Noise(clip, 0.0, 0.02, 3500.0, 3500.0, 1.0, 0.0008, 0.004, 0.5f, 0x73656cu);
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::Play() {
    AudioClip clip = Blank("Play", 0.95);
    // Holds a raw pointer into clip.samples and stays valid because the buffer is not resized
    // below.
    const Instruments::Target out = Into(clip);
    const int notes[4] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int k = 0; k < 4; ++k) {
        const double start = 0.055 * k;
        // Bell rings for six times this value. The last note starts at 0.165 s and rings 0.78 s,
        // ending at 0.945 s, just inside the 0.95 s clip.
        const double decay = k == 3 ? 0.13 : 0.09;
        // The 0.1 gate is only a placeholder, as Bell takes its length from decay. The echo of the
        // last note does overrun the clip, and Finish fades it at the cut.
        Instruments::Bell(out, {start, 0.1, static_cast<double>(notes[k]), 0.9f, 0.0f}, decay, 2.0, 1.3);
        // A quiet echo a little later thickens the run without smearing it.
        Instruments::Bell(out, {start + 0.12, 0.1, static_cast<double>(notes[k]), 0.22f, 0.0f}, decay, 2.0,
                          1.0);
    }
    // The top note gets a slightly detuned twin so it shimmers.
    Instruments::Bell(out, {0.165, 0.1, 84.07, 0.45f, 0.0f}, 0.12, 1.0, 0.6);
    Noise(clip, 0.0, 0.3, 400.0, 3200.0, 1.4, 0.05, 0.12, 0.3f, 0x706c6179u);
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::LevelComplete() {
    AudioClip clip = Blank("LevelComplete", 1.5);
    const Instruments::Target out = Into(clip);
    const int fanfare[4] = {79, 84, 88, 91};  // G5 C6 E6 G6
    for (int k = 0; k < 4; ++k) {
        // Notes start 90 ms apart, the last at 0.27 s, ahead of the chord at 0.38 s.
        Instruments::Bell(out, {0.09 * k, 0.1, static_cast<double>(fanfare[k]), 0.8f, 0.0f}, 0.11, 2.0, 1.4);
    }
    // Landing chord, Cmaj9: a soft sustained lead voicing with bell attacks and a warm bass under it.
    const double land = 0.38;
    // The lead voices sound for the 0.6 s gate plus a 0.45 s release, so the chord ends at 1.43 s,
    // inside the 1.5 s clip.
    for (int midi : {72, 76, 79, 83, 86}) {
        Instruments::Lead(out, {land, 0.6, static_cast<double>(midi), 0.55f, 0.0f});
        Instruments::Bell(out, {land, 0.1, static_cast<double>(midi), 0.35f, 0.0f}, 0.16, 2.0, 1.0);
    }
    Instruments::Bass(out, {land, 0.5, 48.0, 0.7f, 0.0f});
    // Sparkles from the C major pentatonic, three octaves up.
    Rng rng(0x6c766cu);
    const int sparkle[5] = {91, 93, 96, 98, 100};  // G6 A6 C7 D7 E7
    for (int k = 0; k < 7; ++k) {
        // The random offset of up to 40 ms is smaller than the 90 ms spacing, so sparkles stay in
        // order. Time is drawn before pitch; swapping the draws would change the pattern.
        const double t = 0.45 + 0.09 * k + rng.Range(0.0f, 0.04f);
        const int midi = sparkle[rng.NextU64() % 5];
        // Sparkles fade as they go, from velocity 0.3 down to 0.138 for the seventh.
        Instruments::Bell(out, {t, 0.1, static_cast<double>(midi), 0.3f * (1.0f - 0.09f * k), 0.0f}, 0.05,
                          2.0, 0.6);
    }
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::Electric() {
    AudioClip clip = Blank("Electric", 0.55);
    Rng rng(0x7a617070u);
    // Saturate first, filter after: the drive adds bite, the filters keep it from turning to hiss.
    Svf bp;
    bp.Set(1100.0, 0.9);
    Svf lp;
    lp.Set(4200.0, 0.7);
    Svf sparkBp;
    sparkBp.Set(2800.0, 1.2);
    double pa = 0.0;
    double pb = 0.0;
    double hum = 0.0;
    double jitter = 0.0;
    float gate = 1.0f;
    float gateTarget = 1.0f;
    // Zero makes the first sample pick a gate level straight away.
    std::size_t nextGate = 0;
    std::size_t sparkLeft = 0;
    const std::size_t n = clip.samples.size();
    const double length = static_cast<double>(n) * kDt;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The arc sputters: hold a random level for a few milliseconds, then jump.
        if (i >= nextGate) {
            // One draw in four gives a near dropout, the others a strong level.
            gateTarget = rng.NextFloat() < 0.25f ? rng.Range(0.1f, 0.3f) : rng.Range(0.7f, 1.0f);
            // Each level holds for 6 to 28 ms before the next draw.
            nextGate = i + static_cast<std::size_t>(rng.Range(0.006f, 0.028f) * kSampleRate);
            jitter = rng.Range(-0.05f, 0.05f);
        }
        // Moves 1% of the remaining distance per sample, about 63% after 100 samples, so gate
        // jumps do not click.
        gate += (gateTarget - gate) * 0.01f;
        const double f = 98.0 * (1.0 + jitter);  // G2 hum, in key
        pa += f * kDt;
        // The square runs a fifth above the saw and shares its jitter, while the sine hum below
        // stays at a steady 98 Hz.
        pb += 1.5 * f * kDt;
        hum += 98.0 * kDt;
        const double raw = 0.6 * Waveform::Saw(pa, f * kDt) + 0.4 * Waveform::Square(pb, 1.5 * f * kDt, 0.5);
        const double driven = std::tanh(1.8 * raw);
        double spark = 0.0;
        // Gives about 60 chances per second while idle. The draw is skipped during a burst, so
        // bursts never overlap and last 2 to 5 ms.
        if (sparkLeft == 0 && rng.NextFloat() < 60.0f / kSampleRate) {
            sparkLeft = static_cast<std::size_t>(rng.Range(0.002f, 0.005f) * kSampleRate);
        }
        if (sparkLeft > 0) {
            --sparkLeft;
            spark = rng.NextBipolar() * 0.8;
        }
        // The gate is applied between the two filters, so the low-pass also softens its edges.
        const double buzz =
            lp.Lowpass(static_cast<float>(bp.Bandpass(static_cast<float>(driven)) * 1.5 * gate));
        // The filter also runs on the zeros between bursts, which lets its ringing die away
        // naturally.
        const double crackle = sparkBp.Bandpass(static_cast<float>(spark));
        // A quick fade-in, then full level until the last 0.12 s, which fall linearly to the end.
        const double env = Rise(t, 0.006) * std::clamp((length - t) / 0.12, 0.0, 1.0);
        clip.samples[i] +=
            static_cast<float>((buzz + 0.6 * crackle + 0.25 * Waveform::Sine(hum) * gate) * env);
    }
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::PowerUp() {
    AudioClip clip = Blank("PowerUp", 0.78);
    Svf lp;
    lp.Set(2500.0, 0.7);
    double phase = 0.0;
    constexpr double kSweep = 0.55;
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double u = std::min(1.0, t / kSweep);
        // Climbs 24 semitones, slightly faster early on: about 13.3 are covered at the halfway
        // time. The wobble is half a semitone either way, 17 times a second.
        const double semis = 24.0 * std::pow(u, 0.85) + 0.5 * Waveform::Sine(17.0 * t);  // C5 to C7, wobbling
        const double f = Waveform::MidiToHz(60.0 + semis);
        const double dt = f * kDt;
        phase += dt;
        const double tone = 0.3 * lp.Lowpass(Waveform::Square(phase, dt, 0.5)) + 0.6 * Waveform::Sine(phase) +
                            0.2 * Waveform::Sine(2.0 * phase);
        // Decay starts at 1, so the level carries on smoothly when the sweep ends at 0.55 s. It
        // reaches zero at 0.75 s, before the clip does.
        const double env = Rise(t, 0.008) * (t < kSweep ? 1.0 : Decay(t - kSweep, 0.05, 0.2));
        clip.samples[i] += static_cast<float>(tone * env * 0.5);
    }
    Instruments::Bell(Into(clip), {0.52, 0.1, 96.0, 0.9f, 0.0f}, 0.04, 2.0, 0.8);  // C7 chime at the top
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::WallHit() {
    AudioClip clip = Blank("WallHit", 0.16);
    double phase = 0.0;
    double ping = 0.0;
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The pitch falls from 260 Hz to 150 Hz with a 12 ms time constant, which makes the hit
        // read as a knock rather than a note.
        phase += (150.0 + 110.0 * std::exp(-t / 0.012)) * kDt;
        ping += Waveform::MidiToHz(88.0) * kDt;  // E6
        const double tock = Waveform::Sine(phase) * Rise(t, 0.001) * Decay(t, 0.03, 0.16);
        const double glass = Waveform::Sine(ping) * Rise(t, 0.002) * Decay(t, 0.035, 0.16) * 0.16;
        clip.samples[i] += static_cast<float>(tock + glass);
    }
    Noise(clip, 0.0, 0.05, 2200.0, 1600.0, 1.2, 0.0006, 0.006, 1.2f, 0x77616c6cu);
    Finish(clip);
    return clip;
}

AudioClip EffectSynth::CoinTrail() {
    AudioClip clip = Blank("CoinTrail", 0.6);
    Svf lp;
    lp.Set(5000.0, 0.7);
    double phase = 0.0;
    const double f1 = Waveform::MidiToHz(83.0);  // B5
    const double f2 = Waveform::MidiToHz(88.0);  // E6
    constexpr double kStep = 0.075;
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double f = t < kStep ? f1 : f2;
        // Both notes share one running phase, so the change of pitch at 75 ms does not break the
        // waveform.
        phase += f * kDt;
        const double tone =
            0.35 * lp.Lowpass(Waveform::Square(phase, f * kDt, 0.5)) + 0.7 * Waveform::Sine(phase);
        // The second note enters at level 1, where the first one was held, so only the pitch
        // changes at the step.
        const double env = t < kStep ? Rise(t, 0.002) : Decay(t - kStep, 0.11, 0.5);
        clip.samples[i] += static_cast<float>(tone * env * 0.6);
    }
    Rng rng(0x636f696eu);
    const int sparkle[4] = {96, 98, 100, 103};  // C7 D7 E7 G7
    for (int k = 0; k < 5; ++k) {
        // Jitter stays below the 60 ms spacing, so sparkles keep their order, and the velocity
        // below drops by 0.05 each time.
        const double t = 0.12 + 0.06 * k + rng.Range(0.0f, 0.03f);
        Instruments::Bell(Into(clip),
                          {t, 0.1, static_cast<double>(sparkle[rng.NextU64() % 4]), 0.35f - 0.05f * k, 0.0f},
                          0.035, 2.0, 0.6);
    }
    Finish(clip);
    return clip;
}

}  // namespace soundgen

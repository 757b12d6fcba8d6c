/*
 * Synthesises single notes and drum hits and adds them to a caller's buffer. A voice places a
 * Cursor at its start time, works out its length in samples, then runs one loop that shapes an
 * oscillator or noise with a level curve and hands the result to the Cursor. The Cursor alone
 * decides about mono, stereo, wrapping and stopping, so the voices hold no such logic.
 * Oscillators, filters and random state are local to a call, and buffers are added to, not
 * cleared, so voices can be layered.
 */
#include "tools/sound-gen/Instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/sound-gen/AudioClip.h"
#include "tools/sound-gen/Envelope.h"
#include "tools/sound-gen/Rng.h"
#include "tools/sound-gen/Svf.h"
#include "tools/sound-gen/Waveform.h"

namespace soundgen {
namespace {

constexpr double kDt = 1.0 / kSampleRate;

// Walks a target from a start sample, wrapping or stopping at its end.
class Cursor {
  public:
    // A negative start is treated as zero. With wrap on, a start beyond the end folds back, so
    // 1100 in a 1000-frame target begins at 100; with wrap off the cursor is invalid from the
    // outset. An empty target is handled first because the modulo would divide by zero.
    Cursor(const Instruments::Target& target, double startSeconds) : t_(target) {
        const auto start = static_cast<std::size_t>(std::llround(std::max(0.0, startSeconds) * kSampleRate));
        if (t_.frames == 0) {
            valid_ = false;
        } else if (t_.wrap) {
            idx_ = start % t_.frames;
        } else {
            idx_ = start;
            valid_ = start < t_.frames;
        }
    }

    bool Valid() const { return valid_; }
    std::size_t Index() const { return idx_; }

    // Call only while Valid() holds, since the index is not checked here. A mono target takes v at
    // full level without the pan gains.
    void Add(float v, float gainLeft, float gainRight) {
        if (t_.right != nullptr) {
            t_.left[idx_] += v * gainLeft;
            t_.right[idx_] += v * gainRight;
        } else {
            t_.left[idx_] += v;
        }
        Advance();
    }

    void AddStereo(float left, float right) {
        if (t_.right != nullptr) {
            t_.left[idx_] += left;
            t_.right[idx_] += right;
        } else {
            // Mono gets the average of both sides, so a centred signal keeps its level.
            t_.left[idx_] += 0.5f * (left + right);
        }
        Advance();
    }

  private:
    void Advance() {
        // At the end a wrapping cursor returns to 0 and remains valid, so a voice can ring on into
        // the start of the loop. Otherwise the cursor turns invalid, which ends the voice's loop.
        if (++idx_ >= t_.frames) {
            if (t_.wrap) {
                idx_ = 0;
            } else {
                valid_ = false;
            }
        }
    }

    // A copy of the pointers and size; the buffers themselves belong to the caller and must
    // outlive the voice.
    Instruments::Target t_;
    std::size_t idx_ = 0;
    bool valid_ = true;
};

// Rounds up so that the final partial sample of a tail is still rendered.
std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(std::ceil(seconds * kSampleRate));
}

// Evaluates a smooth control curve (envelope, sweep) every 16 samples and interpolates in between:
// inaudible for curves this slow, and it keeps exp() and friends out of the per-sample path.
template <typename F>
class Control {
  public:
    explicit Control(F f) : f_(f) {}

    // Call with an index that only moves forward: an earlier one would not reload its block and
    // would read off the wrong line.
    double operator()(std::size_t i) {
        // end_ starts at 0, so the first call always loads a block.
        if (i >= end_) {
            start_ = i;
            end_ = i + kBlock;
            from_ = f_(static_cast<double>(i) * kDt);
            // The curve is also evaluated at the block's end, which may lie past the end of the
            // voice, so it must be defined there. The next block starts from that same point,
            // which keeps the line unbroken. A rise from 0 to 0.16 gives a step of 0.01, so the
            // fifth sample reads 0.04.
            step_ = (f_(static_cast<double>(end_) * kDt) - from_) / kBlock;
        }
        return from_ + step_ * static_cast<double>(i - start_);
    }

  private:
    static constexpr std::size_t kBlock = 16;
    F f_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    double from_ = 0.0;
    double step_ = 0.0;
};

// Exponential decay that lands exactly on zero at `length`, so one-shot voices end without a step.
double Decay(double t, double tau, double length) {
    // Beyond length the formula below would go negative.
    if (t >= length) return 0.0;
    const double end = std::exp(-length / tau);
    return (std::exp(-t / tau) - end) / (1.0 - end);
}

double RaisedCosine(double t, double attack) {
    if (t >= attack) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
}

}  // namespace

void Instruments::Pad(const Target& target, const Note& note, std::uint64_t seed, const CutoffCurve& cutoff) {
    Cursor out(target, note.start);
    // Slow attack and a 1.8 s release, so a pad rings well past its gate and overlaps the next
    // chord.
    const Envelope env(0.9, 1.4, 0.8, 1.8);
    const std::size_t n = Samples(env.Length(note.gate));
    Rng rng(seed);
    const double f = Waveform::MidiToHz(note.midi);
    // Detuning in hundredths of a semitone. At 440 Hz, -8 cents gives about 437.97 Hz, and the
    // small offsets make the saws beat slowly against each other.
    constexpr double kCents[3] = {-8.0, 0.4, 7.0};
    double phase[3];
    double dt[3];
    for (int v = 0; v < 3; ++v) {
        // Random start phases keep the three saws from lining up at note-on, which would give a
        // hard edge.
        phase[v] = rng.NextFloat();
        dt[v] = f * std::exp2(kCents[v] / 1200.0) * kDt;
    }
    // A slow, per-voice pitch drift keeps the held chords from sounding static.
    const double driftRate = rng.Range(0.11f, 0.23f);
    const double driftPhase = rng.NextFloat();
    Svf fl;
    Svf fr;
    const float gain = note.velocity * 0.22f;
    // The curves capture locals by reference, so they must not outlive this call.
    Control level([&](double t) { return env.Level(t, note.gate); });
    Control detune(
        [&](double t) { return std::exp2(3.0 / 1200.0 * Waveform::Sine(driftPhase + driftRate * t)); });
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double amp = level(i);
        // The cutoff is looked up by position in the target, not by note age, so a note that wraps
        // follows the brightness at the loop's start. Scaling by 0.8 to 1.0 with the level makes
        // quiet parts slightly darker.
        if ((i & 31) == 0) {
            const double fc = cutoff(out.Index()) * (0.8 + 0.2 * amp);
            fl.Set(fc, 0.65);
            fr.Set(fc, 0.65);
        }
        const double drift = detune(i);
        const float s0 = Waveform::Saw(phase[0], dt[0]);
        const float s1 = Waveform::Saw(phase[1], dt[1]);
        const float s2 = Waveform::Saw(phase[2], dt[2]);
        // Drift of up to 3 cents either way scales all three phase steps alike, so the detuning
        // between the saws is preserved.
        for (int v = 0; v < 3; ++v) phase[v] += dt[v] * drift;
        // The flat saw leans left and the sharp one right, with mirrored weights that sum to 1.45
        // on both sides, so neither channel is favoured.
        const float l = fl.Lowpass(0.75f * s0 + 0.5f * s1 + 0.2f * s2);
        const float r = fr.Lowpass(0.2f * s0 + 0.5f * s1 + 0.75f * s2);
        const auto a = static_cast<float>(amp) * gain;
        out.AddStereo(l * a, r * a);
    }
}

// Always centred: note.pan is not used.
void Instruments::Bass(const Target& target, const Note& note) {
    Cursor out(target, note.start);
    const Envelope env(0.008, 0.45, 0.72, 0.09);
    const std::size_t n = Samples(env.Length(note.gate));
    const double f = Waveform::MidiToHz(note.midi);
    const double dt = f * kDt;
    double phase = 0.0;
    Svf lp;
    float gl = 0.0f;
    float gr = 0.0f;
    Waveform::PanGains(0.0f, gl, gr);
    Control level([&](double t) { return env.Level(t, note.gate); });
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The filter opens at 850 Hz on the attack and closes towards 200 Hz, reaching about 439
        // Hz after 0.11 s. Only the saw goes through it, so the sine body stays constant.
        if ((i & 15) == 0) lp.Set(200.0 + 650.0 * std::exp(-t / 0.11), 0.9);
        const float body = Waveform::Sine(phase);
        const float edge = lp.Lowpass(Waveform::Saw(phase, dt));
        phase += dt;
        const double v = (0.75 * body + 0.45 * edge) * level(i) * note.velocity;
        // Velocity is already inside v, so harder notes are saturated more as well as being
        // louder. The curve holds the result below 0.45 before panning.
        out.Add(static_cast<float>(std::tanh(1.2 * v) * 0.45), gl, gr);
    }
}

void Instruments::Pluck(const Target& target, const Note& note, float brightness) {
    Cursor out(target, note.start);
    // With zero sustain the note dies away even while the key is held.
    const Envelope env(0.003, 0.55, 0.0, 0.12);
    const std::size_t n = Samples(env.Length(note.gate));
    const double dt = Waveform::MidiToHz(note.midi) * kDt;
    double phase = 0.0;
    Svf lp;
    float gl = 0.0f;
    float gr = 0.0f;
    Waveform::PanGains(note.pan, gl, gr);
    // The starting cutoff is 300 plus this peak: 650 Hz at brightness 0, 2150 Hz at 0.5 and 3650
    // Hz at 1. Values outside the range are clamped.
    const double peak = 350.0 + 3000.0 * std::clamp(brightness, 0.0f, 1.0f);
    Control level([&](double t) { return env.Level(t, note.gate); });
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        if ((i & 15) == 0) lp.Set(300.0 + peak * std::exp(-t / 0.07), 0.8);
        const float osc = 0.6f * Waveform::Square(phase, dt, 0.32) + 0.4f * Waveform::Saw(phase, dt);
        phase += dt;
        const float v = lp.Lowpass(osc) * static_cast<float>(level(i)) * note.velocity * 0.3f;
        out.Add(v, gl, gr);
    }
}

void Instruments::Lead(const Target& target, const Note& note) {
    Cursor out(target, note.start);
    const Envelope env(0.045, 0.6, 0.72, 0.45);
    const std::size_t n = Samples(env.Length(note.gate));
    const double f = Waveform::MidiToHz(note.midi);
    double phase = 0.0;
    Svf lp;
    lp.Set(3000.0, 0.7);
    float gl = 0.0f;
    float gr = 0.0f;
    Waveform::PanGains(note.pan, gl, gr);
    Control level([&](double t) { return env.Level(t, note.gate); });
    // Returns the phase step per sample rather than Hz. Vibrato is absent for the first 0.3 s and
    // grows to its full 0.13 semitones at 0.8 s, so short notes stay straight.
    Control pitch([&](double t) {
        const double depth = 0.13 * std::clamp((t - 0.3) / 0.5, 0.0, 1.0);
        return f * std::exp2(depth * Waveform::Sine(5.1 * t) / 12.0) * kDt;
    });
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double dt = pitch(i);
        const float tone = Waveform::Sine(phase) + 0.3f * Waveform::Sine(2.0 * phase) +
                           0.12f * Waveform::Sine(3.0 * phase) +
                           0.2f * lp.Lowpass(Waveform::Square(phase, dt));
        phase += dt;
        const float v = tone * static_cast<float>(level(i)) * note.velocity * 0.2f;
        out.Add(v, gl, gr);
    }
}

void Instruments::Bell(const Target& target, const Note& note, double decay, double ratio, double index) {
    Cursor out(target, note.start);
    // note.gate is ignored; a bell rings for six time constants, however long the key is held.
    const double length = decay * 6.0;
    const std::size_t n = Samples(length);
    const double f = Waveform::MidiToHz(note.midi);
    // Keep the strongest sidebands (about index + 1 of them) below 18 kHz: high bells must not alias.
    const double maxIndex = std::max(0.0, (18000.0 / f - 1.0) / std::max(ratio, 0.01) - 1.0);
    // At 3000 Hz with ratio 2 the limit is (6 - 1) / 2 - 1 = 1.5. The sideband 2.5 modulator steps
    // up then sits at 3000 + 2.5 * 6000 = 18000 Hz. Where the limit is 0 the bell loses its
    // modulation.
    index = std::min(index, maxIndex);
    float gl = 0.0f;
    float gr = 0.0f;
    Waveform::PanGains(note.pan, gl, gr);
    Control level([&](double t) { return RaisedCosine(t, 0.002) * Decay(t, decay, length); });
    // The index is in radians and Sine takes cycles, hence the division by two pi. The modulation
    // fades about three times faster than the level, so a bright strike mellows into a near-pure
    // tone.
    Control depth([&](double t) { return index * std::exp(-t / (decay * 0.35)) / (2.0 * std::numbers::pi); });
    Control partial([&](double t) { return 0.25 * std::exp(-t / (decay * 0.5)); });
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double amp = level(i);
        // Phases come straight from f * t, which works only because the pitch is constant through
        // the note.
        const double mod = depth(i) * Waveform::Sine(ratio * f * t);
        const double body = Waveform::Sine(f * t + mod) + partial(i) * Waveform::Sine(2.0 * f * t);
        out.Add(static_cast<float>(body * amp * note.velocity * 0.25), gl, gr);
    }
}

void Instruments::Kick(const Target& target, double start, float velocity) {
    Cursor out(target, start);
    constexpr double kLength = 0.5;
    const std::size_t n = Samples(kLength);
    double phase = 0.0;
    float gl = 0.0f;
    float gr = 0.0f;
    Waveform::PanGains(0.0f, gl, gr);
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The pitch drops from 122 Hz to 47 Hz, passing about 75 Hz after 30 ms; this fall
        // supplies the punch.
        const double f = 47.0 + 75.0 * std::exp(-t / 0.03);
        phase += f * kDt;
        const double amp = RaisedCosine(t, 0.0015) * Decay(t, 0.2, kLength);
        // Dividing by tanh(1.4) brings the peak back to 1, so the saturation changes the shape but
        // not the peak level.
        const double v = std::tanh(1.4 * Waveform::Sine(phase)) / std::tanh(1.4);
        out.Add(static_cast<float>(v * amp * velocity * 0.42), gl, gr);
    }
}

void Instruments::Snare(const Target& target, double start, float velocity, std::uint64_t seed) {
    Cursor out(target, start);
    constexpr double kLength = 0.3;
    const std::size_t n = Samples(kLength);
    Rng rng(seed);
    Svf bp;
    bp.Set(1700.0, 0.6);
    Svf lp;
    lp.Set(5500.0, 0.7);
    float gl = 0.0f;
    float gr = 0.0f;
    Waveform::PanGains(0.05f, gl, gr);
    double phase = 0.0;
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        // The drum body falls from 205 Hz to 175 Hz. It also fades faster than the noise, so the
        // tail is mostly rattle.
        phase += (175.0 + 30.0 * std::exp(-t / 0.02)) * kDt;
        const double attack = RaisedCosine(t, 0.001);
        const double tone = 0.45 * Waveform::Sine(phase) * Decay(t, 0.045, kLength);
        const double noise = lp.Lowpass(bp.Bandpass(rng.NextBipolar())) * 1.6 * Decay(t, 0.075, kLength);
        out.Add(static_cast<float>((tone + noise) * attack * velocity * 0.35), gl, gr);
    }
}

void Instruments::Hat(const Target& target, double start, float velocity, bool open, float pan,
                      std::uint64_t seed) {
    Cursor out(target, start);
    // An open hat differs from a closed one only in length and decay time.
    const double length = open ? 0.4 : 0.09;
    const double tau = open ? 0.12 : 0.022;
    const std::size_t n = Samples(length);
    Rng rng(seed);
    Svf hp;
    // Together the two filters keep roughly the band from 7.2 to 12 kHz, leaving the lower range
    // to the other voices.
    hp.Set(7200.0, 0.8);
    Svf lp;
    lp.Set(12000.0, 0.7);
    float gl = 0.0f;
    float gr = 0.0f;
    Waveform::PanGains(pan, gl, gr);
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double amp = RaisedCosine(t, 0.0008) * Decay(t, tau, length);
        const float v = lp.Lowpass(hp.Highpass(rng.NextBipolar()));
        out.Add(static_cast<float>(v * amp * velocity * 0.15), gl, gr);
    }
}

void Instruments::Swell(const Target& target, double start, double length, float velocity,
                        std::uint64_t seed) {
    Cursor out(target, start);
    const std::size_t n = Samples(length);
    Rng rng(seed);
    Svf bp;
    for (std::size_t i = 0; i < n && out.Valid(); ++i) {
        // Stays below 1 on the last sample. With n at 0 the loop is skipped, so there is no
        // division by zero.
        const double u = static_cast<double>(i) / static_cast<double>(n);
        // Sweeps three octaves evenly in pitch, from 500 Hz through about 1414 Hz halfway to
        // nearly 4000 Hz.
        if ((i & 31) == 0) bp.Set(500.0 * std::exp2(3.0 * u), 1.1);
        // Rise, then close quickly right at the downbeat.
        const double amp = u * u * std::min(1.0, (1.0 - u) * length / 0.04);
        const float l = bp.Bandpass(rng.NextBipolar());
        // Swings right in the first half and left in the second, passing the centre in the middle.
        const float pan = static_cast<float>(std::sin(2.0 * std::numbers::pi * u) * 0.4);
        // The pan gains sum to 1: at pan 0.4 they are 0.3 and 0.7. Both sides carry the same
        // noise, so the movement cancels out on a mono target.
        out.AddStereo(l * static_cast<float>(amp) * velocity * (0.5f - pan * 0.5f) * 0.25f,
                      l * static_cast<float>(amp) * velocity * (0.5f + pan * 0.5f) * 0.25f);
    }
}

}  // namespace soundgen

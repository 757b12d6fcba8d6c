#include "tools/sound-gen/MusicRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/sound-gen/Bus.h"
#include "tools/sound-gen/DelayLine.h"
#include "tools/sound-gen/Instruments.h"
#include "tools/sound-gen/OnePole.h"
#include "tools/sound-gen/Reverb.h"
#include "tools/sound-gen/Waveform.h"

namespace soundgen {
namespace {

constexpr std::size_t kLoop = Score::kLoopFrames;
// Effects are primed with this much of the loop's ending before the kept pass, longer than any tail.
constexpr std::size_t kPrime = static_cast<std::size_t>(kSampleRate) * 8;
static_assert(kPrime < kLoop, "priming reads the loop's own ending");

Instruments::Target Wrapping(Bus& bus) {
    return {bus.left.data(), bus.right.data(), bus.Frames(), true};
}

Instruments::Note ToVoice(const Score::Note& n) {
    const double spb = Score::SecondsPerBeat();
    return {n.beat * spb, n.length * spb, static_cast<double>(n.midi), n.velocity, n.pan};
}

// Runs `step(loopIndex)` over the loop in its steady state: first over the last kPrime samples to fill
// the effect's memory, then over the whole loop, reporting only the second part.
template <typename Step>
void Circular(Step&& step) {
    for (std::size_t i = kLoop - kPrime; i < kLoop; ++i) step(i, false);
    for (std::size_t i = 0; i < kLoop; ++i) step(i, true);
}

// An LFO that completes a whole number of cycles per loop, so modulation also lines up at the seam.
class LoopLfo {
  public:
    LoopLfo(double approxHz, double phase)
        : cycles_(std::max(1.0, std::round(approxHz * static_cast<double>(kLoop) / kSampleRate))),
          phase_(phase) {}

    double operator()(std::size_t index) const {
        return Waveform::Sine(cycles_ * static_cast<double>(index) / static_cast<double>(kLoop) + phase_);
    }

  private:
    double cycles_;
    double phase_;
};

// Pad brightness over the song: darkest in the intro, opening through the bridge.
double PadCutoff(std::size_t index) {
    const double u = static_cast<double>(index) / kLoop;
    const double arc = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (u - 0.12));
    return 950.0 + 1400.0 * arc;
}

// Gain curve that dips the pad, bass and arp a little under each kick, the pumping of the genre, kept soft.
std::vector<float> DuckCurve(const Score& score) {
    std::vector<float> duck(kLoop, 1.0f);
    const double spb = Score::SecondsPerBeat();
    const auto span = static_cast<std::size_t>(0.45 * kSampleRate);
    for (const Score::Hit& h : score.drums) {
        if (h.drum != Score::Drum::Kick) continue;
        const auto start = static_cast<std::size_t>(std::llround(h.beat * spb * kSampleRate));
        for (std::size_t j = 0; j < span; ++j) {
            const double t = static_cast<double>(j) / kSampleRate;
            const double shape = std::min(1.0, t / 0.006) * std::exp(-t / 0.11);
            const auto g = static_cast<float>(1.0 - 0.3 * h.velocity * shape);
            float& d = duck[(start + j) % kLoop];
            d = std::min(d, g);
        }
    }
    return duck;
}

// Runs the jobs at the same time and waits for all of them. Where no thread can be started the job
// simply runs here: slower, same result.
template <typename... Jobs>
void InParallel(Jobs&&... jobs) {
    std::vector<std::thread> threads;
    auto launch = [&threads](auto& job) {
        try {
            threads.emplace_back(job);
        } catch (const std::system_error&) {
            job();
        }
    };
    (launch(jobs), ...);
    for (std::thread& t : threads) t.join();
}

struct Sends {
    float dry;
    float delay;
    float reverb;
};

// The mixing desk: a dry stereo sum plus mono sends into the delay and the reverb.
class Desk {
  public:
    Desk() : dry_(kLoop), delaySend_(kLoop, 0.0f), reverbSend_(kLoop, 0.0f) {}

    void Mix(const Bus& bus, const Sends& s, const std::vector<float>* duck = nullptr) {
        for (std::size_t i = 0; i < kLoop; ++i) {
            const float g = duck != nullptr ? (*duck)[i] : 1.0f;
            const float l = bus.left[i] * g;
            const float r = bus.right[i] * g;
            dry_.left[i] += l * s.dry;
            dry_.right[i] += r * s.dry;
            const float mono = 0.5f * (l + r);
            delaySend_[i] += mono * s.delay;
            reverbSend_[i] += mono * s.reverb;
        }
    }

    // Ping-pong echo a dotted eighth apart, each repeat darker and thinner.
    void Delay(float returnLevel, float reverbSend) {
        const std::size_t time = Score::kSamplesPerBeat * 3 / 4;
        DelayLine dl(time + 8);
        DelayLine dr(time + 8);
        OnePole lpL(3200.0);
        OnePole lpR(3200.0);
        OnePole hpL(260.0);
        OnePole hpR(260.0);
        constexpr float kFeedback = 0.42f;
        Circular([&](std::size_t i, bool keep) {
            const float outL = dl.Read(time);
            const float outR = dr.Read(time);
            dl.Write(delaySend_[i] + kFeedback * hpR.Highpass(lpR.Lowpass(outR)));
            dr.Write(kFeedback * hpL.Highpass(lpL.Lowpass(outL)));
            if (!keep) return;
            dry_.left[i] += outL * returnLevel;
            dry_.right[i] += outR * returnLevel;
            reverbSend_[i] += 0.5f * (outL + outR) * reverbSend;
        });
    }

    void Room(float returnLevel) {
        Reverb room(0.86, 0.35);
        // A short pre-delay keeps the reverb from smearing note starts.
        const std::size_t pre = static_cast<std::size_t>(0.022 * kSampleRate);
        OnePole hp(180.0);
        Circular([&](std::size_t i, bool keep) {
            float l = 0.0f;
            float r = 0.0f;
            room.Process(hp.Highpass(reverbSend_[(i + kLoop - pre) % kLoop]), l, r);
            if (!keep) return;
            dry_.left[i] += l * returnLevel;
            dry_.right[i] += r * returnLevel;
        });
    }

    // Final tone: no rumble below 30 Hz and a soft top, like tape.
    AudioClip Master() {
        AudioClip clip;
        clip.name = "Music";
        clip.channels = 2;
        clip.samples.assign(kLoop * 2, 0.0f);
        OnePole hpL(30.0);
        OnePole hpR(30.0);
        OnePole lpL(13000.0);
        OnePole lpR(13000.0);
        Circular([&](std::size_t i, bool keep) {
            const float l = lpL.Lowpass(hpL.Highpass(dry_.left[i]));
            const float r = lpR.Lowpass(hpR.Highpass(dry_.right[i]));
            if (!keep) return;
            clip.samples[2 * i] = l;
            clip.samples[2 * i + 1] = r;
        });
        return clip;
    }

  private:
    Bus dry_;
    std::vector<float> delaySend_;
    std::vector<float> reverbSend_;
};

// The voice groups. Each allocates and fills its own bus, so groups can render on separate threads.
Bus RenderPad(const Score& score, std::size_t part, std::size_t parts) {
    Bus bus(kLoop);
    for (std::size_t k = part; k < score.pad.size(); k += parts) {
        Instruments::Pad(Wrapping(bus), ToVoice(score.pad[k]), 0x70616473u + k, PadCutoff);
    }
    return bus;
}

Bus RenderLead(const Score& score) {
    Bus bus(kLoop);
    for (const Score::Note& n : score.lead) Instruments::Lead(Wrapping(bus), ToVoice(n));
    return bus;
}

Bus RenderBells(const Score& score) {
    Bus bus(kLoop);
    for (const Score::Note& n : score.bell) Instruments::Bell(Wrapping(bus), ToVoice(n), 0.45, 4.0, 1.2);
    return bus;
}

Bus RenderBass(const Score& score) {
    Bus bus(kLoop);
    for (const Score::Note& n : score.bass) Instruments::Bass(Wrapping(bus), ToVoice(n));
    return bus;
}

Bus RenderArp(const Score& score) {
    Bus bus(kLoop);
    for (const Score::Note& n : score.arp) Instruments::Pluck(Wrapping(bus), ToVoice(n), n.tone);
    return bus;
}

Bus RenderDrums(const Score& score) {
    Bus bus(kLoop);
    const Instruments::Target out = Wrapping(bus);
    const double spb = Score::SecondsPerBeat();
    std::uint64_t seed = 0x6472756du;
    for (const Score::Hit& h : score.drums) {
        const double start = h.beat * spb;
        switch (h.drum) {
            case Score::Drum::Kick:
                Instruments::Kick(out, start, h.velocity);
                break;
            case Score::Drum::Snare:
                Instruments::Snare(out, start, h.velocity, seed++);
                break;
            case Score::Drum::Hat:
                Instruments::Hat(out, start, h.velocity, false, h.pan, seed++);
                break;
            case Score::Drum::OpenHat:
                Instruments::Hat(out, start, h.velocity, true, h.pan, seed++);
                break;
            case Score::Drum::Swell:
                Instruments::Swell(out, start, h.length * spb, h.velocity, seed++);
                break;
        }
    }
    return bus;
}

// Slow stereo chorus: the wet voices only, to be mixed beside the dry pad.
Bus ChorusOf(const Bus& dry) {
    Bus wet(kLoop);
    DelayLine dl(4096);
    DelayLine dr(4096);
    const double base = 0.016 * kSampleRate;
    const double depth = 0.004 * kSampleRate;
    const LoopLfo lfoL(0.31, 0.0);
    const LoopLfo lfoR(0.31, 0.25);
    Circular([&](std::size_t i, bool keep) {
        dl.Write(dry.left[i]);
        dr.Write(dry.right[i]);
        const float l = dl.ReadFractional(base + depth * lfoL(i));
        const float r = dr.ReadFractional(base * 1.17 + depth * lfoR(i));
        if (!keep) return;
        wet.left[i] = l;
        wet.right[i] = r;
    });
    return wet;
}

}  // namespace

AudioClip MusicRenderer::Render(const Score& score) {
    const std::vector<float> duck = DuckCurve(score);
    // Voice groups render side by side, in two waves to bound memory. Each job fills only its own bus
    // and the buses are summed in a fixed order, so the result never depends on thread timing.
    Desk desk;
    Bus pad;
    {
        Bus padB;
        Bus lead;
        Bus bell;
        InParallel([&] { pad = RenderPad(score, 0, 2); }, [&] { padB = RenderPad(score, 1, 2); },
                   [&] { lead = RenderLead(score); }, [&] { bell = RenderBells(score); });
        for (std::size_t i = 0; i < kLoop; ++i) {
            pad.left[i] = (pad.left[i] + padB.left[i]) * duck[i];
            pad.right[i] = (pad.right[i] + padB.right[i]) * duck[i];
        }
        desk.Mix(pad, {0.34f, 0.0f, 0.15f});
        desk.Mix(lead, {1.0f, 0.28f, 0.4f});
        desk.Mix(bell, {1.5f, 0.6f, 1.0f});
    }
    {
        Bus chorus;
        Bus bass;
        Bus arp;
        Bus drums;
        InParallel([&] { chorus = ChorusOf(pad); }, [&] { bass = RenderBass(score); },
                   [&] { arp = RenderArp(score); }, [&] { drums = RenderDrums(score); });
        pad = Bus();
        desk.Mix(chorus, {0.2f, 0.0f, 0.07f});
        desk.Mix(bass, {0.85f, 0.0f, 0.03f}, &duck);
        desk.Mix(arp, {1.6f, 0.9f, 0.45f}, &duck);
        desk.Mix(drums, {1.0f, 0.0f, 0.1f});
    }
    desk.Delay(0.55f, 0.3f);
    desk.Room(0.9f);
    return desk.Master();
}

}  // namespace soundgen

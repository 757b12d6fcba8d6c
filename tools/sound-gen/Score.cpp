/*
 * Writes the background piece out as beat-timed note and drum lists. Progression picks one chord
 * per bar, and the pad, bass, arpeggio and bell writers derive pitches from those chords, while
 * the lead comes from phrase tables and the drums from bar and step rules. Each writer appends to
 * its own list, except that the lead writer also adds to the bells. One seeded generator serves
 * the arpeggio and then the drums, so their order affects the result.
 */
#include "tools/sound-gen/Score.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tools/sound-gen/AudioClip.h"
#include "tools/sound-gen/Rng.h"

namespace soundgen {
namespace {

// tones must be sorted and hold at least four entries: the arpeggio indexes five notes built from
// them, and the bells read the last entry as the top.
struct Chord {
    int root;                // bass note
    std::vector<int> tones;  // pad voicing, low to high
};

// Voicings are chosen so neighbouring chords share notes: held pad tones then ring on across the bar line.
const Chord kFmaj7{41, {53, 57, 60, 64}};
const Chord kG6{43, {55, 59, 62, 64}};
const Chord kEm7{40, {52, 55, 59, 62}};
const Chord kAm9{45, {55, 60, 64, 71}};  // B up an octave: no B-C rub in the low mids
const Chord kDm9{38, {53, 57, 60, 64}};
const Chord kG13{43, {53, 59, 62, 64}};
const Chord kCmaj9{36, {52, 55, 59, 62}};
const Chord kFm6{41, {53, 56, 60, 62}};

enum class Section { Intro, Theme, Bridge, Variation };

Section SectionOf(int bar) {
    if (bar < 8) return Section::Intro;
    if (bar < 16) return Section::Theme;
    if (bar < 24) return Section::Bridge;
    return Section::Variation;
}

// The pointers refer to the file-level chords, so they stay valid after the call. Each four-chord
// set repeats by bar % 4, so bar 29 gets borrowed[1], kFm6.
std::array<const Chord*, Score::kBars> Progression() {
    std::array<const Chord*, Score::kBars> bars{};
    const std::array<const Chord*, 4> royal = {&kFmaj7, &kG6, &kEm7, &kAm9};
    const std::array<const Chord*, 4> turnaround = {&kDm9, &kG13, &kCmaj9, &kAm9};
    const std::array<const Chord*, 4> borrowed = {&kFmaj7, &kFm6, &kEm7, &kAm9};
    for (int bar = 0; bar < Score::kBars; ++bar) {
        const auto i = static_cast<std::size_t>(bar % 4);
        if (bar >= 16 && bar < 24) {
            bars[static_cast<std::size_t>(bar)] = turnaround[i];
        } else if (bar >= 28) {
            bars[static_cast<std::size_t>(bar)] = borrowed[i];
        } else {
            bars[static_cast<std::size_t>(bar)] = royal[i];
        }
    }
    return bars;
}

bool Contains(const Chord& c, int midi) {
    return std::find(c.tones.begin(), c.tones.end(), midi) != c.tones.end();
}

// Pad notes: a tone held over consecutive bars (the loop counted as a circle) is one long note, so it
// never re-attacks; a tone that is still sounding at the loop end rings across the seam.
void ComposePad(Score& s, const std::array<const Chord*, Score::kBars>& bars) {
    for (int bar = 0; bar < Score::kBars; ++bar) {
        const Chord& chord = *bars[static_cast<std::size_t>(bar)];
        const Chord& before = *bars[static_cast<std::size_t>((bar + Score::kBars - 1) % Score::kBars)];
        for (std::size_t v = 0; v < chord.tones.size(); ++v) {
            const int tone = chord.tones[v];
            // The note that started in an earlier bar already covers this one. This relies on each
            // tone being absent from some bar, since a tone present in all 32 would have no
            // starting point.
            if (Contains(before, tone)) continue;
            int held = 1;
            // Counts the bars in a row that keep the tone, wrapping past the end. Tone 64 starts
            // in bar 31 (kAm9), is kept by bars 0 and 1 and missing from bar 2, so held is 3. The
            // cap guarantees the loop ends.
            while (held < Score::kBars &&
                   Contains(*bars[static_cast<std::size_t>((bar + held) % Score::kBars)], tone)) {
                ++held;
            }
            // That tone 64 gets beat 124 and length 11.85, so it ends at 135.85, beyond the
            // 128-beat loop. The 0.15 gap releases it just before the bar line.
            s.pad.push_back({bar * 4.0, held * 4.0 - 0.15, tone, 0.9f, 0.0f, 0.5f});
        }
    }
}

// Steps hold semitones above the chord root, so one pattern serves all chords: under kFmaj7, root
// 41, the calm pattern plays 41, then 48 on beat 3. Bars 24-29 reuse the walking pattern and the
// last two bars hold one long root.
void ComposeBass(Score& s, const std::array<const Chord*, Score::kBars>& bars) {
    struct Step {
        double beat;
        double length;
        int interval;
        float velocity;
    };
    const std::vector<Step> calm = {{0.0, 2.85, 0, 1.0f}, {3.0, 0.9, 7, 0.8f}};
    const std::vector<Step> walking = {{0.0, 1.9, 0, 1.0f}, {2.5, 0.4, 0, 0.75f}, {3.0, 0.9, 7, 0.85f}};
    const std::vector<Step> bouncing = {{0.0, 0.9, 0, 1.0f},
                                        {1.5, 0.4, 12, 0.7f},
                                        {2.0, 0.9, 0, 0.9f},
                                        {3.0, 0.4, 7, 0.8f},
                                        {3.5, 0.4, 12, 0.7f}};
    const std::vector<Step> held = {{0.0, 3.9, 0, 0.95f}};
    for (int bar = 0; bar < Score::kBars; ++bar) {
        const Chord& chord = *bars[static_cast<std::size_t>(bar)];
        const std::vector<Step>* pattern = &calm;
        switch (SectionOf(bar)) {
            case Section::Intro:
                pattern = &calm;
                break;
            case Section::Theme:
                pattern = &walking;
                break;
            case Section::Bridge:
                pattern = &bouncing;
                break;
            case Section::Variation:
                pattern = bar >= 30 ? &held : &walking;
                break;
        }
        for (const Step& st : *pattern) {
            s.bass.push_back(
                {bar * 4.0 + st.beat, st.length, chord.root + st.interval, st.velocity, 0.0f, 0.5f});
        }
    }
}

// Climbs and falls over five notes: sixteenths in the bridge, eighths elsewhere, quarters in the
// last two bars. Each note pushed takes one random draw, so changing the note count shifts the
// draws the drums get later.
void ComposeArp(Score& s, const std::array<const Chord*, Score::kBars>& bars, Rng& rng) {
    constexpr double kSwing = 0.06;  // beats an off-beat eighth is pushed late
    for (int bar = 0; bar < Score::kBars; ++bar) {
        const Chord& chord = *bars[static_cast<std::size_t>(bar)];
        std::vector<int> up;
        for (int t : chord.tones) up.push_back(t + 12);
        up.push_back(chord.tones.front() + 24);
        // Sorting matters for kAm9: its lowest tone two octaves up, 79, falls below its top tone
        // one octave up, 83. The order tables assume index 4 is the highest.
        std::sort(up.begin(), up.end());
        const Section section = SectionOf(bar);
        if (section == Section::Bridge) {
            // Sixteenths with an accent every third step: a gentle three-against-four ripple.
            constexpr std::array<int, 16> order = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1};
            for (int step = 0; step < 16; ++step) {
                const double beat = bar * 4.0 + step * 0.25 + ((step % 2) == 1 ? kSwing * 0.5 : 0.0);
                // step restarts each bar, so accents fall on 0, 3, 6, 9, 12 and 15 instead of
                // drifting across bar lines.
                const float accent = (step % 3) == 0 ? 0.62f : 0.4f;
                const float pan = (step % 2) == 0 ? -0.35f : 0.35f;
                s.arp.push_back({beat, 0.2,
                                 up[static_cast<std::size_t>(order[static_cast<std::size_t>(step)])],
                                 accent * rng.Range(0.9f, 1.05f), pan, 0.55f});
            }
            continue;
        }
        constexpr std::array<int, 8> order = {0, 1, 2, 3, 4, 3, 2, 1};
        const bool sparse = bar >= 30;
        for (int step = 0; step < 8; ++step) {
            // The even steps left over use indices 0, 2, 4, 2: four unswung quarter notes, all
            // panned to -0.3.
            if (sparse && (step % 2) == 1) continue;
            const double beat = bar * 4.0 + step * 0.5 + ((step % 2) == 1 ? kSwing : 0.0);
            float velocity = (step % 2) == 0 ? 0.6f : 0.45f;
            float brightness = 0.5f;
            if (section == Section::Intro) brightness = 0.25f + 0.05f * static_cast<float>(bar);  // opens up
            if (section == Section::Theme || section == Section::Variation) velocity *= 0.8f;
            const float pan = (step % 2) == 0 ? -0.3f : 0.3f;
            s.arp.push_back({beat, sparse ? 0.9 : 0.4,
                             up[static_cast<std::size_t>(order[static_cast<std::size_t>(step)])],
                             velocity * rng.Range(0.9f, 1.05f), pan, brightness});
        }
    }
}

struct Phrase {
    int firstBar;
    std::vector<Score::Note> notes;  // beats relative to the phrase start
};

// Each phrase lists beat, length and midi from its own first bar; the loop below shifts the notes
// to loop time and sets velocity and pan. Each table fits in 32 beats, so phrases do not overlap.
void ComposeLead(Score& s) {
    // Theme over the royal-road progression (A - A').
    const Phrase theme{
        8, {{0, 1.5, 76},  {1.5, 0.5, 74},  {2, 1, 72},    {3, 1, 69},      {4, 1.5, 71}, {5.5, 0.5, 72},
            {6, 2, 74},    {8, 1, 76},      {9, 0.5, 74},  {9.5, 1.5, 71},  {11, 1, 67},  {12, 2.5, 69},
            {15, 0.5, 72}, {15.5, 0.5, 74}, {16, 1.5, 76}, {17.5, 0.5, 79}, {18, 1, 76},  {19, 1, 72},
            {20, 1.5, 74}, {21.5, 0.5, 76}, {22, 1, 74},   {23, 1, 71},     {24, 1, 71},  {25, 1, 67},
            {26, 1, 71},   {27, 1, 74},     {28, 1, 72},   {29, 1, 71},     {30, 2, 69}}};
    // Bridge answer over ii - V - I - vi.
    const Phrase bridge{
        16, {{0, 1, 77},      {1, 0.5, 76},   {1.5, 1, 74},    {2.5, 1.5, 69}, {4, 1, 71},  {5, 1, 74},
             {6, 1.5, 76},    {7.5, 0.5, 77}, {8, 2, 76},      {10, 1, 74},    {11, 1, 71}, {12, 1.5, 72},
             {13.5, 0.5, 71}, {14, 1, 69},    {15, 1, 67},     {16, 1, 69},    {17, 1, 72}, {18, 1, 77},
             {19, 1, 76},     {20, 1.5, 74},  {21.5, 0.5, 71}, {22, 1, 67},    {23, 1, 71}, {24, 2, 79},
             {26, 1, 76},     {27, 1, 74},    {28, 3, 76}}};
    // Variation: the theme lifted, then the chromatic A - Ab - G line over the borrowed minor iv.
    const Phrase variation{
        24, {{0, 2, 79},      {2, 2, 76},  {4, 1, 74},    {5, 1, 76},      {6, 2, 79},  {8, 1, 79},
             {9, 1, 76},      {10, 1, 74}, {11, 1, 71},   {12, 2, 72},     {14, 2, 76}, {16, 1.5, 76},
             {17.5, 0.5, 72}, {18, 2, 69}, {20, 1.5, 68}, {21.5, 0.5, 72}, {22, 1, 74}, {23, 1, 72},
             {24, 2, 71},     {26, 1, 67}, {27, 1, 71},   {28, 3.6, 69}}};
    for (const Phrase* p : {&theme, &bridge, &variation}) {
        for (std::size_t i = 0; i < p->notes.size(); ++i) {
            // A copy, so the tables stay unshaped for the bell double further down.
            Score::Note n = p->notes[i];
            n.beat += p->firstBar * 4.0;
            // Slight legato gap, phrase-shaped dynamics: downbeats lean in, pickups are lighter.
            n.length = std::max(0.2, n.length - 0.08);
            // Position inside the bar. A theme note at beat 17.5 becomes 49.5, giving 1.5, an
            // off-beat at velocity 0.72; beat 20 becomes 52, giving 0 and 0.95. The 0.01 margins
            // absorb rounding.
            const double inBar = n.beat - 4.0 * static_cast<int>(n.beat / 4.0);
            n.velocity = inBar < 0.01 ? 0.95f : (inBar - static_cast<int>(inBar) > 0.01 ? 0.72f : 0.85f);
            n.pan = 0.05f;
            s.lead.push_back(n);
        }
    }
    // The bridge melody gets a quiet glassy double an octave up.
    for (const Score::Note& n : bridge.notes) {
        // Reads the raw table, so the bar offset must be added again, and the length lacks the
        // lead's 0.08 gap.
        s.bell.push_back({n.beat + bridge.firstBar * 4.0, n.length, n.midi + 12, 0.22f, 0.35f, 0.5f});
    }
}

// The list already holds the bridge double when this runs, so s.bell does not end up in time
// order.
void ComposeBells(Score& s, const std::array<const Chord*, Score::kBars>& bars) {
    // Intro glints: the top of every second chord falling, two octaves up.
    for (int bar = 1; bar < 8; bar += 2) {
        const Chord& chord = *bars[static_cast<std::size_t>(bar)];
        const std::size_t top = chord.tones.size() - 1;
        const std::array<double, 3> beats = {2.0, 2.5, 3.0};
        for (std::size_t k = 0; k < 3; ++k) {
            // In bar 1 (kG6) this gives 88, 86 and 83 at beats 6, 6.5 and 7. top - k is unsigned,
            // so a chord needs at least three tones.
            s.bell.push_back({bar * 4.0 + beats[k], 0.5, chord.tones[top - k] + 24,
                              0.5f - 0.08f * static_cast<float>(k), k == 1 ? -0.4f : 0.4f, 0.5f});
        }
    }
    // A soft chime on each chord of the closing bars.
    for (int bar = 28; bar < 32; ++bar) {
        const Chord& chord = *bars[static_cast<std::size_t>(bar)];
        s.bell.push_back({bar * 4.0, 2.0, chord.tones.back() + 24, 0.35f, -0.3f, 0.5f});
    }
}

// Kick and snare sit on exact beats; the hats carry swing and random jitter. Bars 0-3 leave out
// the snare, and bars 30-31 drop both kick and snare. The closing swell ends exactly at beat 128.
void ComposeDrums(Score& s, Rng& rng) {
    constexpr double kSwing = 0.06;
    for (int bar = 0; bar < Score::kBars; ++bar) {
        const double b0 = bar * 4.0;
        const Section section = SectionOf(bar);
        const bool breakdown = bar >= 30;
        const bool intro = bar < 4;
        if (!breakdown) {
            s.drums.push_back({Score::Drum::Kick, b0, 1.0f, 0.0, 0.0f});
            s.drums.push_back({Score::Drum::Kick, b0 + 2.5, 0.85f, 0.0, 0.0f});
            if (section == Section::Bridge && (bar % 2) == 1)
                s.drums.push_back({Score::Drum::Kick, b0 + 1.75, 0.55f, 0.0, 0.0f});
            if (!intro) {
                s.drums.push_back({Score::Drum::Snare, b0 + 1.0, 0.85f, 0.0, 0.0f});
                s.drums.push_back({Score::Drum::Snare, b0 + 3.0, 0.9f, 0.0, 0.0f});
                if ((bar % 4) == 3) s.drums.push_back({Score::Drum::Snare, b0 + 3.75, 0.35f, 0.0, 0.0f});
            }
        }
        for (int step = 0; step < 8; ++step) {
            const bool off = (step % 2) == 1;
            // Timing is drawn before velocity, in separate statements, so the order of draws is
            // fixed. The jitter can place the first hat up to 0.008 beat before the loop start.
            double beat = b0 + step * 0.5 + (off ? kSwing : 0.0) + rng.Range(-0.008f, 0.008f);
            float velocity = (off ? 0.55f : 0.8f) * rng.Range(0.85f, 1.1f);
            if (breakdown) velocity *= 0.6f;
            if (section == Section::Bridge && step == 7) {
                s.drums.push_back({Score::Drum::OpenHat, beat, velocity * 0.8f, 0.0, 0.25f});
                continue;
            }
            s.drums.push_back({Score::Drum::Hat, beat, velocity, 0.0, 0.25f});
            // The ghost follows the jittered beat: after step 1 it lands near 0.56 + 0.25 - 0.03 =
            // 0.78, as late as the arpeggio's swung sixteenths.
            if ((section == Section::Bridge || section == Section::Theme) && off && (bar % 2) == 0) {
                // Ghost sixteenth before the next eighth.
                s.drums.push_back({Score::Drum::Hat, beat + 0.25 - kSwing * 0.5, velocity * 0.5f, 0.0, 0.3f});
            }
        }
    }
    // A breath of noise rising into the top of the loop.
    s.drums.push_back({Score::Drum::Swell, 31 * 4.0, 0.8f, 4.0, 0.0f});
}

}  // namespace

double Score::SecondsPerBeat() {
    return static_cast<double>(kSamplesPerBeat) / kSampleRate;
}

Score Score::Compose() {
    Score s;
    // The fixed seed makes each call return the same score. Swapping the arpeggio and drum calls
    // below, or adding a draw, changes the variation that follows.
    Rng rng(0x6b657374u);
    const auto bars = Progression();
    ComposePad(s, bars);
    ComposeBass(s, bars);
    ComposeArp(s, bars, rng);
    ComposeLead(s);
    ComposeBells(s, bars);
    ComposeDrums(s, rng);
    return s;
}

}  // namespace soundgen

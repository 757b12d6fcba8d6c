/*
 * Renders the effect clips and the music loop, levels them and writes each one as a .wav file
 * named after the clip. RenderAll builds the clips in memory, with effects and music scaled to
 * separate peak levels; WriteAll calls it once the output folder exists and can hand the finished
 * clips to the caller.
 */
#include "tools/sound-gen/SoundGenerator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "tools/sound-gen/EffectSynth.h"
#include "tools/sound-gen/MusicRenderer.h"
#include "tools/sound-gen/Score.h"
#include "tools/sound-gen/WavWriter.h"
#include "tools/sound-gen/Waveform.h"

namespace soundgen {

std::vector<AudioClip> SoundGenerator::RenderAll() {
    std::vector<AudioClip> clips = {
        EffectSynth::Shoot(),   EffectSynth::Back(),          EffectSynth::Select(),
        EffectSynth::Play(),    EffectSynth::LevelComplete(), EffectSynth::Electric(),
        EffectSynth::PowerUp(), EffectSynth::WallHit(),       EffectSynth::CoinTrail()};
    for (AudioClip& c : clips) Normalise(c, kEffectPeakDb);
    AudioClip music = MusicRenderer::Render(Score::Compose());
    Normalise(music, kMusicPeakDb);
    clips.push_back(std::move(music));
    return clips;
}

void SoundGenerator::Normalise(AudioClip& clip, double peakDb) {
    float peak = 0.0f;
    for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
    // A silent or empty clip has no peak to divide by, so it stays unchanged.
    if (peak <= 0.0f) return;
    const auto gain = static_cast<float>(Waveform::DbToGain(peakDb) / peak);
    for (float& s : clip.samples) s *= gain;
}

bool SoundGenerator::WriteAll(const std::string& outDir, std::string& error,
                              std::vector<AudioClip>* rendered) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        error = "cannot create output folder " + outDir + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    std::vector<AudioClip> clips = RenderAll();
    // Stops at the first failed write, leaving earlier files on disk and rendered untouched.
    for (const AudioClip& clip : clips) {
        const std::string path = (std::filesystem::path(outDir) / (clip.name + ".wav")).string();
        if (!WavWriter::Write(path, clip, error)) return false;
    }
    // Moved last, because the writing loop above still needs the samples.
    if (rendered != nullptr) *rendered = std::move(clips);
    return true;
}

}  // namespace soundgen

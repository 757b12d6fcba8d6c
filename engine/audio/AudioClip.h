#pragma once
// A sound: a WAV file (on disk, or in memory for procedural sounds) plus the facts the engine needs
// without an audio device (length, rate, channels). Clips are immutable and shared; a source keeps
// the clip it plays alive. The device backend decodes a clip into its own playable form on first
// use; a clip loaded from a file keeps only its path, so the samples live in memory once (the
// decoded copy), which matters for the minute-long music loop. For plain PCM files the length is
// learnt from the file's header alone; other WAV encodings are decoded once to learn it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_RWops;

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
  public:
    /// The generated sound <Application::generatedPath()>/audio/<name>.wav, e.g. Load("Click").
    /// nullptr (logged) when the file is missing or is not a WAV file. Loading the same unchanged
    /// file again while a clip of it is alive returns that clip.
    static AudioClipPtr Load(const std::string& name);
    /// Any WAV file; the clip is named `name`, or after the file without its extension.
    static AudioClipPtr LoadFile(const std::string& path, std::string name = "");
    /// A WAV file already in memory. `origin` names the source in log lines.
    static AudioClipPtr FromWavBytes(std::string name, std::vector<std::uint8_t> bytes,
                                     const std::string& origin = "");
    /// Encodes interleaved signed 16-bit samples as a PCM WAV file (procedural sounds, tests).
    static std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int channels,
                                               int frequency);

    const std::string& name() const { return name_; }
    /// Duration in seconds.
    float length() const { return length_; }
    /// Sample frames per second, usually 44100.
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    /// Sample frames (one sample per channel each).
    int samples() const { return samples_; }
    /// True for clips read from a file (the backend may stream them instead of decoding them whole).
    bool fileBacked() const { return !path_.empty(); }
    /// A fresh reader of the WAV data (the file, or the bytes in memory) for the device backend;
    /// nullptr with SDL's error set when the file has gone. The caller closes it.
    SDL_RWops* OpenWav() const;

  private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Parse(std::string name, std::vector<std::uint8_t>& bytes,
                                            const std::string& origin);
    std::string name_;
    std::string path_;                 // file-backed clips
    std::vector<std::uint8_t> bytes_;  // clips made in memory
    float length_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    int samples_ = 0;
};

}  // namespace engine

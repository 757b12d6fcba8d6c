#pragma once
// The device backend on SDL_mixer.
//
// Every voice (a source's clip, looping or not, and each one-shot) plays as a Mix_Chunk on a
// mixer channel of its own, so a looping music source never shares a channel with effects and
// one-shots overlap freely. Channels are taken from a pool that grows up to kMaxChannels; when
// all are busy a new voice stays silent.
//
// Clips are decoded (converted to the device format) once, on first play, and the decoded chunk
// is kept while the clip is alive. The exception is a long clip read from a file (the music
// loop, a minute of CD-quality sound, 15 MB decoded): it is streamed from the file as SDL_mixer's
// one music stream, with the same volume, pause and stop. While the stream is taken, another
// long clip is decoded like any other. Main thread only, like the rest of the engine.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
struct _Mix_Music;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class MixerAudioBackend : public AudioBackend {
  public:
    static constexpr int kInitialChannels = 16;
    static constexpr int kMaxChannels = 64;
    /// File clips longer than this (seconds) are streamed instead of decoded whole.
    static constexpr float kStreamSeconds = 20;

    /// Opens the device (44.1 kHz stereo); nullptr with the reason in `why` when it cannot.
    static std::unique_ptr<MixerAudioBackend> Open(std::string* why);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    const char* name() const override { return "mixer"; }
    int Start(const AudioClipPtr& clip, bool loop, float volume) override;
    void Set(int handle, float volume, bool paused) override;
    void Stop(int handle) override;
    void Release(int handle) override;
    void Update() override;

    /// The mixer channel of a voice, -1 for none (diagnostics and tests).
    int ChannelOf(int handle) const;
    int channelsInUse() const { return static_cast<int>(voices_.size()); }
    /// True when the voice plays as the music stream (diagnostics and tests).
    bool IsStreamed(int handle) const { return handle != 0 && handle == streamHandle_; }

  private:
    MixerAudioBackend() = default;
    struct Voice {
        int channel = -1;
        AudioClipPtr clip;  // keeps the decoded chunk's clip alive while the channel plays it
        int volume = -1;    // last value given to Mix_Volume
        bool paused = false;
        bool released = false;
    };
    struct Decoded {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
    // Plays the clip as the music stream; 0 when it cannot (the caller then decodes it).
    int StartStream(const AudioClipPtr& clip, bool loop, int level);
    void EndStream();
    static constexpr int kStreamChannel = -2;
    int FreeChannel();
    void FreeUnusedChunks();

    std::map<int, Voice> voices_;
    std::vector<int> channelOwner_;  // handle per channel, 0 when free
    std::map<const AudioClip*, Decoded> decoded_;
    int nextHandle_ = 1;
    Mix_Music* stream_ = nullptr;
    int streamHandle_ = 0;
    bool open_ = false;
};

}  // namespace engine

/*
 * Plays voices through SDL_mixer, either as decoded chunks on mixer channels or as the one music
 * stream. Start picks the stream for a long file-backed clip when it is free, and otherwise
 * decodes the clip and looks for a channel. Each voice is known by a handle that maps to its
 * channel, clip and last sent state. Stop frees the channel at once, while Release only marks the
 * voice and Update frees it when the mixer has finished. Decoded chunks are shared between voices
 * and dropped once their clip is gone.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"

namespace engine {

// Each failure undoes the steps before it, and the object is made only once the device is open, so
// its destructor has a matching close to do.
std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (why) *why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    backend->open_ = true;
    int n = Mix_AllocateChannels(kInitialChannels);
    backend->channelOwner_.assign(static_cast<size_t>(n), 0);
    const char* driver = SDL_GetCurrentAudioDriver();
    Debug::LogDebug(std::string("Audio device open (driver ") + (driver ? driver : "?") + ")");
    return backend;
}

// Playback is halted before the chunks it reads are freed, and the mixer is closed only after
// that.
MixerAudioBackend::~MixerAudioBackend() {
    if (!open_) return;
    EndStream();
    Mix_HaltChannel(-1);
    for (auto& [clip, d] : decoded_) Mix_FreeChunk(d.chunk);
    decoded_.clear();
    voices_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Decoded chunks are keyed by the clip's address, and the weak pointer confirms that the address
// still belongs to the same clip.
Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClipPtr& clip) {
    auto it = decoded_.find(clip.get());
    if (it != decoded_.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        // A dead clip's address was reused; its chunk is no longer played by anyone.
        Mix_FreeChunk(it->second.chunk);
        decoded_.erase(it);
    }
    SDL_RWops* wav = clip->OpenWav();
    // The 1 passes the reader to SDL_mixer, which closes it.
    Mix_Chunk* chunk = wav ? Mix_LoadWAV_RW(wav, 1) : nullptr;
    if (!chunk) {
        Debug::LogError("Couldn't decode audio clip '" + clip->name() + "': " + Mix_GetError());
        return nullptr;
    }
    decoded_[clip.get()] = {clip, chunk};
    return chunk;
}

// A channel must have no owner and be quiet: a released voice owns its channel until Update clears
// it. When none is free the number doubles up to kMaxChannels, so 16 channels become 32 and
// channel 16, the first new one, is returned. -1 means no channel could be had.
int MixerAudioBackend::FreeChannel() {
    for (size_t ch = 0; ch < channelOwner_.size(); ++ch)
        if (channelOwner_[ch] == 0 && !Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    int have = static_cast<int>(channelOwner_.size());
    if (have >= kMaxChannels) return -1;
    int now = Mix_AllocateChannels(std::min(kMaxChannels, have * 2));
    channelOwner_.resize(static_cast<size_t>(now), 0);
    return now > have ? have : -1;
}

// On failure it returns 0 with stream_ unset, and Start falls back to a decoded chunk.
int MixerAudioBackend::StartStream(const AudioClipPtr& clip, bool loop, int level) {
    SDL_RWops* wav = clip->OpenWav();
    Mix_Music* music = wav ? Mix_LoadMUS_RW(wav, 1) : nullptr;
    if (!music) return 0;
    Mix_VolumeMusic(level);
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
        Mix_FreeMusic(music);
        return 0;
    }
    int handle = nextHandle_++;
    stream_ = music;
    streamHandle_ = handle;
    voices_[handle] = {kStreamChannel, clip, level, false, false};
    return handle;
}

// Leaves the entry in voices_ to the caller, which may be holding an iterator to it.
void MixerAudioBackend::EndStream() {
    if (!stream_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(stream_);
    stream_ = nullptr;
    streamHandle_ = 0;
}

int MixerAudioBackend::Start(const AudioClipPtr& clip, bool loop, float volume) {
    if (!clip) return 0;
    // SDL_mixer plays one music at a time, so a second long clip is decoded whole and takes a
    // channel.
    if (!stream_ && clip->fileBacked() && clip->length() > kStreamSeconds) {
        int level = static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
        if (int handle = StartStream(clip, loop, level)) return handle;
    }
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    int channel = FreeChannel();
    if (channel < 0) {
        Debug::LogDebug("All " + std::to_string(kMaxChannels) + " audio channels are busy; '" + clip->name() +
                        "' stays silent");
        return 0;
    }
    // Maps 0..1 to the mixer's 0..128: 0.5 gives 64, and anything above 1 is held at 128.
    int level = static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    // Set before playing, or the voice would begin at the level left by the channel's last user.
    Mix_Volume(channel, level);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Debug::LogWarning("Couldn't play audio clip '" + clip->name() + "': " + Mix_GetError());
        return 0;
    }
    // Handles count up and are not handed out again when a voice ends, so a late call with an old
    // one finds nothing instead of touching a newer voice.
    int handle = nextHandle_++;
    channelOwner_[static_cast<size_t>(channel)] = handle;
    voices_[handle] = {channel, clip, level, false, false};
    return handle;
}

// Called each frame, so the last level and pause state are kept and only changes reach the mixer.
// Unknown handles, 0 among them, are ignored.
void MixerAudioBackend::Set(int handle, float volume, bool paused) {
    auto it = voices_.find(handle);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    int level = static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    if (v.channel == kStreamChannel) {
        if (level != v.volume) Mix_VolumeMusic(level);
        v.volume = level;
        if (paused != v.paused) paused ? Mix_PauseMusic() : Mix_ResumeMusic();
        v.paused = paused;
        return;
    }
    if (level != v.volume) {
        Mix_Volume(v.channel, level);
        v.volume = level;
    }
    if (paused != v.paused) {
        if (paused)
            Mix_Pause(v.channel);
        else
            Mix_Resume(v.channel);
        v.paused = paused;
    }
}

void MixerAudioBackend::Stop(int handle) {
    auto it = voices_.find(handle);
    if (it == voices_.end()) return;
    if (it->second.channel == kStreamChannel) {
        EndStream();
        voices_.erase(it);
        return;
    }
    Mix_HaltChannel(it->second.channel);
    // Cleared right away, so a Start in the same frame can take the channel.
    channelOwner_[static_cast<size_t>(it->second.channel)] = 0;
    voices_.erase(it);
}

void MixerAudioBackend::Release(int handle) {
    auto it = voices_.find(handle);
    if (it != voices_.end()) it->second.released = true;
}

void MixerAudioBackend::Update() {
    // A voice that was not released stays listed even if its channel has gone quiet, because the
    // source's clock decides when it ends.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.channel == kStreamChannel) {
            if (it->second.released && !Mix_PlayingMusic()) {
                EndStream();
                it = voices_.erase(it);
            } else {
                ++it;
            }
        } else if (it->second.released && !Mix_Playing(it->second.channel)) {
            channelOwner_[static_cast<size_t>(it->second.channel)] = 0;
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    // Must follow the loop: a voice erased there may have been the last holder of its clip, whose
    // chunk can then go in the same pass.
    FreeUnusedChunks();
}

void MixerAudioBackend::FreeUnusedChunks() {
    // A voice holds its clip, so an expired clip's chunk is on no channel.
    for (auto it = decoded_.begin(); it != decoded_.end();) {
        if (it->second.clip.expired()) {
            Mix_FreeChunk(it->second.chunk);
            it = decoded_.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives -1 for a streamed voice as well as an unknown handle, since the stream uses no mixer
// channel.
int MixerAudioBackend::ChannelOf(int handle) const {
    auto it = voices_.find(handle);
    return it == voices_.end() || it->second.channel == kStreamChannel ? -1 : it->second.channel;
}

}  // namespace engine

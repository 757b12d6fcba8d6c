#pragma once
// A sound emitter on a scene object: one clip of its own (Play/Stop/Pause, optionally looping)
// plus any number of overlapping one-shots (PlayOneShot).
//
// What plays and for how long lives here, advanced by the AudioSystem on the frame clock (real
// time, not scaled: a paused game keeps its music); the backend only makes it audible. So
// isPlaying() and time() read the same with the silent backend as with a device. Without an
// AudioSystem in the engine a source keeps its state but its time does not advance.
//
// The output volume (volume x mute x ducking of the group x one-shot scale) is sent to the device
// every frame, so fades and mute act on sounds already playing.
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace engine {

/// Music sources are lowered while the audio system is ducked (full-screen overlays).
enum class AudioGroup { Effects, Music };

class AudioSource : public Component {
  public:
    /// One sound being played by the source.
    struct Voice {
        AudioClipPtr clip;
        float time = 0;         // seconds into the clip
        float volumeScale = 1;  // one-shots' extra factor
        bool loop = false;
        bool oneShot = false;
        int handle = 0;  // backend voice, 0 when silent
    };

    AudioClipPtr clip;
    bool mute = false;
    /// Read when the clip starts (Play): a change applies from the next Play.
    bool loop = false;
    /// Plays the clip when the source becomes enabled (at creation for a scene's objects).
    bool playOnAwake = true;
    AudioGroup group = AudioGroup::Effects;

    ~AudioSource() override;

    /// 0..1; values outside are clamped, NaN reads as 0.
    float volume() const { return volume_; }
    void SetVolume(float value);

    /// Starts the clip from its beginning (restarting it if it plays) and resumes a paused source.
    void Play();
    /// Stops the clip and every one-shot of the source.
    void Stop();
    /// Holds everything the source plays, keeping its place; isPlaying() reads false meanwhile.
    void Pause();
    void UnPause();
    /// Plays `oneShotClip` once, over whatever the source already plays; `clip` is untouched.
    void PlayOneShot(const AudioClipPtr& oneShotClip, float volumeScale = 1.f);

    /// True while the clip or a one-shot is sounding (not while paused).
    bool isPlaying() const { return !paused_ && !voices_.empty(); }
    bool isPaused() const { return paused_ && !voices_.empty(); }
    /// Seconds into the clip (0 when it is not playing); one-shots do not count.
    float time() const;
    /// What the device is told for a voice of this source at scale 1: volume x mute x group level.
    float outputVolume() const;
    /// Everything the source is playing, its clip first when it plays.
    const std::vector<Voice>& voices() const { return voices_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    bool CanPlay(const char* what) const;
    void StartVoice(Voice voice);
    // Moves the voices on by dt seconds; ends those that ran their length.
    void Advance(float dt);
    // Sends volumes and pause state to the backend.
    void Sync();
    void StopVoices(bool oneShotsToo);

    float volume_ = 1;
    bool paused_ = false;
    std::vector<Voice> voices_;
};

}  // namespace engine

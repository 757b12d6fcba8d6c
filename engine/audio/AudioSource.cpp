/*
 * Keeps the list of sounds a source is playing and how far each has got, apart from the device.
 * Play and PlayOneShot pass the same check, then add a voice through StartVoice, which also
 * registers the source with the audio system. The system then calls Advance to move and end voices
 * and Sync to pass on volume and pause state. Pausing only sets a flag that both of these read.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

AudioSource::~AudioSource() {
    // Normally OnDisable has stopped everything; this covers a source deleted without it.
    if (!voices_.empty()) StopVoices(true);
}

void AudioSource::SetVolume(float value) {
    // NaN is caught first because std::clamp would let it through.
    volume_ = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
}

// With volume 0.8 in a music group ducked to 0.25 this gives 0.2. Without an audio system the
// group level counts as 1.
float AudioSource::outputVolume() const {
    float level = 1;
    if (AudioSystem* sys = AudioSystem::Current()) level = sys->GroupLevel(group);
    return mute ? 0.f : volume_ * level;
}

float AudioSource::time() const {
    for (const Voice& v : voices_)
        if (!v.oneShot) return v.time;
    return 0;
}

bool AudioSource::CanPlay(const char* what) const {
    // A source on an object that is being destroyed (a duplicate removing itself) stays quiet.
    if (IsDestroyRequested() || gameObject()->IsDestroyRequested()) return false;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(std::string("Can't ") + what + " on the disabled audio source of '" + name() + "'");
        return false;
    }
    return true;
}

// Without an audio system the voice is still listed, with handle 0.
void AudioSource::StartVoice(Voice voice) {
    if (AudioSystem* sys = AudioSystem::Current()) {
        voice.handle = sys->backend().Start(voice.clip, voice.loop, outputVolume() * voice.volumeScale);
        // A one-shot may be added while the source is paused; it has to be held at once rather
        // than sound until the next Sync.
        if (paused_) sys->backend().Set(voice.handle, outputVolume() * voice.volumeScale, true);
        sys->Track(this);
    }
    voices_.push_back(std::move(voice));
}

void AudioSource::Play() {
    if (!CanPlay("play")) return;
    if (!clip) {
        Debug::LogWarning("The audio source of '" + name() + "' has no clip to play");
        return;
    }
    StopVoices(false);
    paused_ = false;
    Voice v;
    v.clip = clip;
    v.loop = loop;
    // The clip's voice comes first in voices().
    StartVoice(std::move(v));
    // Moves the voice just appended to the front and keeps the one-shots in order: [a, b, clip]
    // becomes [clip, a, b].
    std::rotate(voices_.begin(), voices_.end() - 1, voices_.end());
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShotClip, float volumeScale) {
    if (!CanPlay("play a one-shot")) return;
    if (!oneShotClip) {
        Debug::LogWarning("PlayOneShot was called with no clip on '" + name() + "'");
        return;
    }
    Voice v;
    v.clip = oneShotClip;
    v.oneShot = true;
    // There is no upper limit here, so a scale above 1 can lift a quiet source.
    v.volumeScale = std::isnan(volumeScale) ? 0.f : std::max(0.f, volumeScale);
    StartVoice(std::move(v));
}

void AudioSource::Stop() {
    StopVoices(true);
    paused_ = false;
}

void AudioSource::Pause() {
    paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::StopVoices(bool oneShotsToo) {
    AudioSystem* sys = AudioSystem::Current();
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.oneShot && !oneShotsToo) return false;
        if (sys && v.handle) sys->backend().Stop(v.handle);
        return true;
    });
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Advance(float dt) {
    if (paused_) return;
    AudioSystem* sys = AudioSystem::Current();
    std::erase_if(voices_, [&](Voice& v) {
        float length = v.clip->length();
        v.time += dt;
        if (v.loop) {
            // One long frame can span several rounds: at length 2, a time of 5.5 becomes 1.5.
            if (v.time >= length) v.time = std::fmod(v.time, length);
            return false;
        }
        if (v.time < length) return false;
        // Release, not Stop, so the tail still in the device's buffer is heard.
        if (sys && v.handle) sys->backend().Release(v.handle);
        return true;
    });
}

void AudioSource::Sync() {
    AudioSystem* sys = AudioSystem::Current();
    if (!sys) return;
    float out = outputVolume();
    for (const Voice& v : voices_)
        if (v.handle) sys->backend().Set(v.handle, out * v.volumeScale, paused_);
}

}  // namespace engine

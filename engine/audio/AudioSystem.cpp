/*
 * Runs the sources that have something to play and owns the backend they sound through. A source
 * enters the list through Track when it starts a voice and leaves it in BeginFrame once it has
 * none. BeginFrame also moves the duck level, which EndFrame then passes on through each source's
 * Sync. The list holds weak references, so each use must check that the source still exists.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <string_view>

#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

namespace engine {

// A null argument becomes the silent backend, so backend() can always dereference.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    // Sources outliving the system (tests holding a system apart from an engine) must not reach
    // the backend that is about to close: forget their handles.
    for (auto& ref : playing_)
        if (AudioSource* s = ref.Get())
            for (auto& v : s->voices_) v.handle = 0;
}

std::unique_ptr<AudioSystem> AudioSystem::CreateSilent() {
    return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>());
}

std::unique_ptr<AudioSystem> AudioSystem::CreateWithDevice() {
    std::string why;
    if (auto mixer = MixerAudioBackend::Open(&why)) return std::make_unique<AudioSystem>(std::move(mixer));
    Debug::LogWarning("Couldn't open audio: " + (why.empty() ? std::string("unknown error") : why) +
                      " \u2014 continuing without sound");
    return CreateSilent();
}

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::SetDucked(bool ducked) {
    if (AudioSystem* sys = Current()) sys->ducked_ = ducked;
}

bool AudioSystem::IsDucked() {
    AudioSystem* sys = Current();
    return sys && sys->ducked_;
}

bool AudioSystem::silent() const {
    // Wrapped in string_view to compare the text; two plain char pointers would compare addresses.
    return std::string_view(backend_->name()) == "null";
}

void AudioSystem::Track(AudioSource* source) {
    // One entry per source, however many voices it has; a second would advance its time twice a
    // frame.
    if (std::none_of(playing_.begin(), playing_.end(), [&](auto& r) { return r == source; }))
        playing_.emplace_back(source);
}

void AudioSystem::BeginFrame() {
    const float dt = Time::unscaledDeltaTime();
    const float target = ducked_ ? kDuckedLevel : 1.f;
    // A dt of 0.1 s gives 0.75 * 0.1 / 0.3 = 0.25, so the level goes 1, 0.75, 0.5, 0.25. The min
    // and max below stop it at the target.
    const float step = (1.f - kDuckedLevel) * dt / kDuckSeconds;
    duckLevel_ =
        duckLevel_ < target ? std::min(target, duckLevel_ + step) : std::max(target, duckLevel_ - step);

    // Advance may stop sources' voices but never starts any, so the list is stable here.
    for (auto& ref : playing_)
        if (AudioSource* s = ref.Get()) s->Advance(dt);
    // A paused source still has its voices, so it stays listed.
    std::erase_if(playing_, [](auto& ref) {
        AudioSource* s = ref.Get();
        return !s || s->voices_.empty();
    });
    backend_->Update();
}

void AudioSystem::EndFrame() {
    for (auto& ref : playing_)
        if (AudioSource* s = ref.Get()) s->Sync();
}

double AudioSystem::SecondsUntilChange() const {
    const float target = ducked_ ? kDuckedLevel : 1.f;
    // Exact comparison works because BeginFrame ends on the target value itself.
    if (duckLevel_ != target) return 0;
    for (const auto& ref : playing_)
        if (AudioSource* s = ref.Get(); s && s->isPlaying())
            for (const auto& v : s->voices())
                if (!v.loop) return 0;
    return 1e300;
}

}  // namespace engine

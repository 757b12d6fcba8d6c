/*
 * Plays one clip at a time from a map of named states and moves between them on triggers. Update
 * first lets TakeTransition use up a trigger, and otherwise advances time_, fires the events
 * passed and applies the sample. State changes go through Enter, which raises enterCount_. Event
 * callbacks may call Play, so code that fires them compares that count afterwards and stops if
 * another state has taken over.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

void Animator::AddState(AnimationClip clip) {
    if (entry_.empty()) entry_ = clip.name;
    // The key is copied first because clip is moved from in the same call.
    std::string key = clip.name;
    states_.insert_or_assign(std::move(key), std::move(clip));
}

void Animator::AddTransition(std::string fromState, std::string trigger, std::string toState) {
    transitions_.push_back({std::move(fromState), std::move(trigger), std::move(toState)});
}

void Animator::SetTrigger(const std::string& trigger) {
    triggers_.insert(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) {
    triggers_.erase(trigger);
}

void Animator::Play(const std::string& state) {
    if (!HasState(state)) {
        Debug::LogWarning("Animator of '" + name() + "' has no state '" + state + "'");
        return;
    }
    Enter(state);
}

void Animator::Start() {
    if (current_.empty() && !entry_.empty()) Enter(entry_);
}

void Animator::Enter(const std::string& state) {
    current_ = state;
    time_ = 0;
    int mark = ++enterCount_;
    Apply();
    // A setter run by Apply could enter another state, whose Enter has then fired its own events.
    // The -1 lets events at 0 pass the exclusive lower bound.
    if (enterCount_ == mark) FireEvents(-1, 0);
}

bool Animator::TakeTransition() {
    if (triggers_.empty()) return false;
    for (int pass = 0; pass < 2; ++pass)
        for (const Transition& tr : transitions_) {
            bool fromHere = pass == 0 ? tr.from == current_ : tr.from.empty();
            if (!fromHere || !triggers_.count(tr.trigger)) continue;
            // The trigger is dropped here so the warning does not repeat every frame, and the
            // current state plays on.
            if (!HasState(tr.to)) {
                Debug::LogWarning("Animator of '" + name() + "' has no state '" + tr.to + "'");
                triggers_.erase(tr.trigger);
                return false;
            }
            // Cleared before Enter, so an event at time 0 can set the same trigger again without
            // losing it.
            triggers_.erase(tr.trigger);
            Enter(tr.to);
            return true;
        }
    return false;
}

float Animator::loopingSpeed = 1;
KESTRUN_STATIC_RESET(AnimatorLoopingSpeed, [] { Animator::loopingSpeed = 1; });

void Animator::Update() {
    if (current_.empty()) {
        if (entry_.empty()) return;
        Enter(entry_);
    }
    // The state just entered stays at time 0 for this frame; its time starts moving on the next
    // Update.
    if (TakeTransition()) return;
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    const AnimationClip& clip = it->second;
    const float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    const float before = time_;
    const int mark = enterCount_;

    if (clip.loop) {
        time_ += dt * std::max(loopingSpeed, 0.f);
        if (clip.length > 0 && time_ >= clip.length) {
            // A wrap fires events in two ranges: with length 1, a step of 0.3 from 0.9 covers
            // (0.9, 1], wraps to 0.2, then covers 0 to 0.2.
            FireEvents(before, clip.length);
            if (enterCount_ != mark) return;
            time_ = std::fmod(time_, clip.length);
            FireEvents(-1, time_);
        } else {
            FireEvents(before, time_);
        }
        if (enterCount_ == mark) Apply();
        return;
    }

    if (before >= clip.length && clip.nextState.empty()) return;  // holding the last frame
    // Clamped so the last sample falls exactly on the end and events placed there still fire.
    time_ = std::min(before + dt, clip.length);
    FireEvents(before, time_);
    // A state entered by an event takes precedence over nextState.
    if (enterCount_ != mark) return;
    Apply();
    if (time_ >= clip.length && !clip.nextState.empty()) Play(clip.nextState);
}

void Animator::FireEvents(float after, float upTo) {
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    const int mark = enterCount_;
    // By index and re-checked: an event may add states or enter another one.
    for (size_t i = 0; i < it->second.events.size(); ++i) {
        const AnimationClip::Event& ev = it->second.events[i];
        if (ev.time <= after || ev.time > upTo) continue;
        if (ev.fn) ev.fn();
        if (enterCount_ != mark) return;
    }
}

void Animator::Apply() {
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    const AnimationClip& clip = it->second;
    // Paths are looked up on each call, and a track whose child is not found is skipped.
    auto target = [this](const std::string& path) -> Transform* {
        return path.empty() ? transform() : transform()->Find(path);
    };
    for (auto& track : clip.scaleTracks)
        if (Transform* t = target(track.path); t && !track.keys.empty())
            t->SetLocalScale(AnimationClip::Sample(track.keys, time_));
    for (auto& track : clip.positionTracks)
        if (Transform* t = target(track.path); t && !track.keys.empty())
            t->SetLocalPosition(AnimationClip::Sample(track.keys, time_));
    for (auto& track : clip.colorTracks)
        if (track.apply && !track.keys.empty()) track.apply(AnimationClip::Sample(track.keys, time_));
    for (auto& track : clip.activeTracks)
        if (track.apply && !track.keys.empty()) track.apply(AnimationClip::Sample(track.keys, time_));
}

double Animator::SecondsUntilChange() const {
    if (current_.empty() && !entry_.empty()) return 0;
    auto it = states_.find(current_);
    if (it == states_.end() || it->second.loop) return kNeverChanges;
    const AnimationClip& clip = it->second;
    // At the end of a one-shot clip, a nextState still counts as a change, because the next Update
    // has to enter it.
    return time_ < clip.length || !clip.nextState.empty() ? 0 : kNeverChanges;
}

bool Animator::LoopsForever() const {
    // A trigger no transition takes stays set: it counts as a loop, not as a change.
    if (!triggers_.empty()) return true;
    auto it = states_.find(current_);
    // A looping clip of zero length has nothing to wrap, so it is not counted as a loop.
    return it != states_.end() && it->second.loop && it->second.length > 0;
}

}  // namespace engine

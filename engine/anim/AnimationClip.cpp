/*
 * Builds animation clips through chained calls and samples their tracks at a given time. The
 * builder methods keep keys and events sorted by time and stretch the length to cover them, and
 * sampling relies on that order. Sampling keeps no state of its own, so the caller supplies the
 * time and hands the results to the targets.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

namespace {

template <class T>
void SortKeys(std::vector<Keyframe<T>>& keys) {
    // Bad times are replaced before sorting, since a NaN would break the ordering the comparison
    // needs. The stable sort then leaves keys with equal times in the given order.
    for (auto& k : keys)
        if (!std::isfinite(k.time) || k.time < 0) k.time = 0;
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

template <class T, class Lerp>
T SampleLinear(const std::vector<Keyframe<T>>& keys, float t, Lerp lerp) {
    if (keys.empty()) return T{};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The returns above leave t strictly between the end keys, so both neighbours exist. With keys
    // at 0 and 0.25, t = 0.1 lies 0.4 of the way. Where two inner keys share a time, the later one
    // counts from that time on, which gives a jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, auto& k) { return v < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    return span > 0 ? lerp(prev->value, next->value, (t - prev->time) / span) : next->value;
}

}  // namespace

AnimationClip::AnimationClip(std::string n, float len)
    : name(std::move(n)), length(std::isfinite(len) && len > 0 ? len : 0) {}

void AnimationClip::Cover(float time) {
    // A clip built without a length lasts until its last key or event.
    if (std::isfinite(time) && time > length) length = time;
}

AnimationClip& AnimationClip::Looping() {
    loop = true;
    nextState.clear();
    return *this;
}

AnimationClip& AnimationClip::PlayOnce(std::string thenState) {
    loop = false;
    nextState = std::move(thenState);
    return *this;
}

AnimationClip& AnimationClip::ScaleKeys(std::vector<Keyframe<Vec3>> keys, std::string path) {
    // Sorted first so that back() holds the latest time for Cover.
    SortKeys(keys);
    if (!keys.empty()) Cover(keys.back().time);
    scaleTracks.push_back({std::move(path), std::move(keys)});
    return *this;
}

AnimationClip& AnimationClip::PositionKeys(std::vector<Keyframe<Vec3>> keys, std::string path) {
    SortKeys(keys);
    if (!keys.empty()) Cover(keys.back().time);
    positionTracks.push_back({std::move(path), std::move(keys)});
    return *this;
}

AnimationClip& AnimationClip::ColorKeys(std::vector<Keyframe<Color>> keys, std::function<void(Color)> apply) {
    SortKeys(keys);
    if (!keys.empty()) Cover(keys.back().time);
    colorTracks.push_back({std::move(keys), std::move(apply)});
    return *this;
}

AnimationClip& AnimationClip::ActiveKeys(std::vector<Keyframe<bool>> keys, std::function<void(bool)> apply) {
    SortKeys(keys);
    if (!keys.empty()) Cover(keys.back().time);
    activeTracks.push_back({std::move(keys), std::move(apply)});
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::function<void()> fn) {
    if (!std::isfinite(time) || time < 0) time = 0;
    Cover(time);
    // Inserted after events with an equal time, so those fire in the order they were added.
    auto at =
        std::upper_bound(events.begin(), events.end(), time, [](float v, auto& e) { return v < e.time; });
    events.insert(at, {time, std::move(fn)});
    return *this;
}

std::function<void(bool)> AnimationClip::ActiveOf(GameObject* target) {
    // The setter holds a weak reference, so it may outlive the target.
    WeakRef<GameObject> ref(target);
    return [ref](bool on) {
        if (GameObject* go = ref.Get()) go->SetActive(on);
    };
}

Vec3 AnimationClip::Sample(const std::vector<Keyframe<Vec3>>& keys, float t) {
    return SampleLinear(keys, t, [](Vec3 a, Vec3 b, float u) { return Vec3::Lerp(a, b, u); });
}

Color AnimationClip::Sample(const std::vector<Keyframe<Color>>& keys, float t) {
    return SampleLinear(keys, t, [](Color a, Color b, float u) { return Color::Lerp(a, b, u); });
}

bool AnimationClip::Sample(const std::vector<Keyframe<bool>>& keys, float t) {
    if (keys.empty()) return false;
    bool value = keys.front().value;
    for (auto& k : keys) {
        // The last key at or before t wins: with true at 0 and false at 0.5, the value is false
        // from exactly 0.5 on.
        if (k.time > t) break;
        value = k.value;
    }
    return value;
}

}  // namespace engine

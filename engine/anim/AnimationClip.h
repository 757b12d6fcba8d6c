#pragma once
// A small keyframed animation: tracks of local scale and local position (of the animator's object
// or of a child by path), colour and visibility through setters bound when the clip is built, and
// events at times. Values between keys are interpolated linearly (visibility steps); before the
// first key and after the last the end keys hold.
//
//   AnimationClip("Open", 0.25f)
//       .PlayOnce("Idle")
//       .ScaleKeys({{0, {1, 1, 1}}, {0.25f, {1.2f, 1.2f, 1}}})
//       .ColorKeys({{0, Color::white()}, {0.25f, {1, 1, 1, 0.5f}}}, AnimationClip::ColorOf(sprite))
//       .AddEvent(0.25f, [] { ... });
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

template <class T>
struct Keyframe {
    float time = 0;
    T value{};
};

class AnimationClip {
  public:
    struct TransformTrack {
        std::string path;  // "" for the animator's own object, else a child path "a/b"
        std::vector<Keyframe<Vec3>> keys;
    };
    struct ColorTrack {
        std::vector<Keyframe<Color>> keys;
        std::function<void(Color)> apply;
    };
    struct ActiveTrack {
        std::vector<Keyframe<bool>> keys;
        std::function<void(bool)> apply;
    };
    struct Event {
        float time = 0;
        std::function<void()> fn;
    };

    /// length 0 takes the time of the last key or event.
    explicit AnimationClip(std::string name, float length = 0);

    std::string name;
    float length = 0;
    bool loop = false;
    /// For a clip played once: the state to go to when it ends ("" holds the last frame).
    std::string nextState;
    std::vector<TransformTrack> scaleTracks, positionTracks;
    std::vector<ColorTrack> colorTracks;
    std::vector<ActiveTrack> activeTracks;
    std::vector<Event> events;

    AnimationClip& Looping();
    AnimationClip& PlayOnce(std::string thenState = "");
    AnimationClip& ScaleKeys(std::vector<Keyframe<Vec3>> keys, std::string path = "");
    AnimationClip& PositionKeys(std::vector<Keyframe<Vec3>> keys, std::string path = "");
    AnimationClip& ColorKeys(std::vector<Keyframe<Color>> keys, std::function<void(Color)> apply);
    /// Shows or hides something; to hide the animator's own object use a child, since an inactive
    /// object's animator stops.
    AnimationClip& ActiveKeys(std::vector<Keyframe<bool>> keys, std::function<void(bool)> apply);
    AnimationClip& AddEvent(float time, std::function<void()> fn);

    /// A colour setter for anything with a public `color` field (SpriteRenderer, UI images) that
    /// does nothing once the target is gone.
    template <class T>
    static std::function<void(Color)> ColorOf(T* target) {
        WeakRef<T> ref(target);
        return [ref](Color c) {
            if (T* t = ref.Get()) t->color = c;
        };
    }
    /// A visibility setter that (de)activates `target`, doing nothing once it is gone.
    static std::function<void(bool)> ActiveOf(GameObject* target);

    static Vec3 Sample(const std::vector<Keyframe<Vec3>>& keys, float t);
    static Color Sample(const std::vector<Keyframe<Color>>& keys, float t);
    static bool Sample(const std::vector<Keyframe<bool>>& keys, float t);

  private:
    void Cover(float time);
};

}  // namespace engine

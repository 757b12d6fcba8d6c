#pragma once
// Components: the behaviour attached to a GameObject.
//
// Lifecycle, as the engine calls it:
//   Awake      once, when the component exists on an object that is active in the hierarchy
//              (for objects built by a scene or a prefab: after the whole builder has run, so
//              fields set by the builder are in place);
//   OnEnable   after Awake, and whenever the component or its object becomes active again;
//   Start      once, before the component's first FixedUpdate or Update;
//   FixedUpdate / Update / LateUpdate   every fixed step / frame while active and enabled;
//   OnDisable  when it stops being active and enabled (also before destruction);
//   OnDestroy  once, when the engine deletes it at the end of the frame.
// A hook that throws is logged as an error; the frame goes on.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collision2D;
class Collider2D;

class Component : public Object {
  public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    /// The name of the object the component sits on.
    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    /// Runs the routine up to its first wait and keeps it until it ends or is stopped.
    /// On an inactive object the routine is not started (and an error is logged).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    int runningRoutineCount() const;

    // Lifecycle hooks; see the top of this file.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The per-frame hooks' default bodies note that the class does not override them, so the
    // frame passes skip the component from then on.
    virtual void FixedUpdate() { frameHooks_ &= ~kFixedUpdateHook; }
    virtual void Update() { frameHooks_ &= ~kUpdateHook; }
    virtual void LateUpdate() { frameHooks_ &= ~kLateUpdateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    /// Idle waiting: real seconds until the component changes something by itself (no input):
    /// 0 when it changes every frame (particles in flight, a fading trail, an animation), a time
    /// for a known deadline, infinity (the default) when it only reacts to input and events.
    virtual double SecondsUntilChange() const { return kNeverChanges; }
    /// True while it animates in an endless loop (a glow pulse): the idle loop lets such
    /// animations run for a while after the last input, then stops drawing until input comes.
    virtual bool LoopsForever() const { return false; }
    static constexpr double kNeverChanges = 1e300;
    /// The earliest wake of the component's running routines (Routine::SecondsToWake).
    double RoutinesWake() const;

    // Physics callbacks, delivered after the physics step to the components of both objects.
    virtual void OnCollisionEnter2D(Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Object;
    friend class Engine;
    friend class Scene;

    struct RoutineSlot {
        int id;
        Routine routine;
        bool dead = false;
    };

    void RequestDestroy();
    void TickRoutines();
    void ReapRoutines();
    // Called when the component starts or stops being active and enabled.
    void ActivationChanged(bool nowActive);
    void EnsureAwake();

    enum : unsigned char { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
    bool HasFrameHook(unsigned char hook) const { return (frameHooks_ & hook) != 0; }

    GameObject* gameObject_ = nullptr;
    unsigned char frameHooks_ = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable was the last of OnEnable/OnDisable called
    std::vector<RoutineSlot> routines_;
};

/// Base for game behaviours; a Component that is meant to have hooks.
class Behaviour : public Component {};

}  // namespace engine

// GameObject completes the template members declared above.
#include "engine/GameObject.h"

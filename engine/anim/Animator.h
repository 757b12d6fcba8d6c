#pragma once
// A small state machine of animation clips driven by named triggers.
//
//   auto* anim = go->AddComponent<Animator>();
//   anim->AddState(AnimationClip("Idle").Looping());          // the first state is the entry state
//   anim->AddState(AnimationClip("Open", 0.3f).PlayOnce("Idle").ScaleKeys(...));
//   anim->AddTransition("", "Open", "Open");                  // from any state on trigger "Open"
//   anim->SetTrigger("Open");
//
// Triggers stay set until a transition uses them or ResetTrigger clears them, so a trigger fired
// before the animator's first frame, or in a state with no transition for it, still counts later.
// Each Update: a set trigger with a transition from the current state (transitions from that state
// first, then from any state, in the order added) enters the target state at time 0; otherwise the
// state's time moves on. A clip played once holds its last frame or, with a next state, enters it
// when it ends; a looping clip wraps. Events fire when the state's time passes them (those at 0 on
// entering). The current sample is applied every frame.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/anim/AnimationClip.h"

namespace engine {

class Animator : public Behaviour {
  public:
    /// Runs on real time instead of game time (menus that animate while the game is paused).
    bool unscaledTime = false;
    /// Speed of every looping state (pulses, idle loops): 1 as authored; reduced motion slows it.
    static float loopingSpeed;

    /// Adds or replaces a state named after its clip. The first state added is the entry state.
    void AddState(AnimationClip clip);
    /// fromState "" means any state.
    void AddTransition(std::string fromState, std::string trigger, std::string toState);
    bool HasState(const std::string& state) const { return states_.count(state) > 0; }

    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool IsTriggerSet(const std::string& trigger) const { return triggers_.count(trigger) > 0; }

    /// Enters a state at once, whatever the transitions say. Unknown states are logged and ignored.
    void Play(const std::string& state);
    /// "" before the first frame when no state was played yet.
    const std::string& currentState() const { return current_; }
    bool IsInState(const std::string& state) const { return current_ == state; }
    /// Seconds into the current state.
    float stateTime() const { return time_; }

    void Start() override;
    void Update() override;
    /// Every frame while a transition waits or a clip plays to its end.
    double SecondsUntilChange() const override;
    /// While in a looping state.
    bool LoopsForever() const override;

  private:
    struct Transition {
        std::string from, trigger, to;
    };
    bool TakeTransition();
    void Enter(const std::string& state);
    // Fires the current clip's events in (after, upTo]; stops when an event changes the state.
    void FireEvents(float after, float upTo);
    void Apply();

    std::map<std::string, AnimationClip> states_;
    std::string entry_;
    std::vector<Transition> transitions_;
    std::set<std::string> triggers_;
    std::string current_;
    float time_ = 0;
    int enterCount_ = 0;  // tells event loops that an event entered another state
};

}  // namespace engine

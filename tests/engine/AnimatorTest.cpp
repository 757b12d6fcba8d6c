// Animator states, triggers and clip tracks.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Anything with a public colour, like a sprite renderer or a UI image.
class Tint : public Component {
  public:
    // Public because the colour binding made by ColorOf writes straight into it.
    Color color = Color::white();
};

// Member order matters: the engine has to exist before the object is created, and the object
// before its animator is added. Clip events append to the list, so its order is the order in which
// they fired.
class AnimatorTest : public ::testing::Test {
  protected:
    Engine engine;
    GameObject* go = GameObject::Create("button");
    Animator* anim = go->AddComponent<Animator>();
    std::vector<std::string> events;

    // With the default step of 0.1 s, clip times can be counted in frames: a 0.5 s clip takes
    // five.
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    float ScaleX() const { return go->transform()->localScale().x; }
};

TEST_F(AnimatorTest, ATriggerRunsItsClipOnceAndReturns) {
    anim->AddState(AnimationClip("Idle").Looping().ScaleKeys({{0, {1, 1, 1}}}));
    anim->AddState(
        AnimationClip("Open", 0.5f).PlayOnce("Idle").ScaleKeys({{0, {1, 1, 1}}, {0.5f, {2, 2, 1}}}));
    // The empty source name stands for any state, so the trigger works from Idle without naming
    // it.
    anim->AddTransition("", "Open", "Open");
    Frames(1);
    EXPECT_EQ(anim->currentState(), "Idle");

    anim->SetTrigger("Open");
    Frames(1);
    EXPECT_EQ(anim->currentState(), "Open");
    EXPECT_FALSE(anim->IsTriggerSet("Open"));  // used up
    // The frame that takes the trigger enters the clip at time 0, so the scale is still that of
    // the first key.
    EXPECT_FLOAT_EQ(ScaleX(), 1);
    // Two frames reach 0.2 s of 0.5 s, and the scale is 1 + 0.2 / 0.5 = 1.4.
    Frames(2);
    EXPECT_NEAR(ScaleX(), 1.4f, 1e-4f);
    // Three more frames reach 0.5 s, the end of the clip, so the animator moves on to Idle and
    // Idle's own key puts the scale back to 1.
    Frames(3);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_FLOAT_EQ(ScaleX(), 1);
    Frames(5);
    EXPECT_EQ(anim->currentState(), "Idle");  // no lingering trigger
}

TEST_F(AnimatorTest, AClipWithoutNextStateHoldsItsLastFrame) {
    anim->AddState(AnimationClip("Off", 0.2f).PlayOnce().PositionKeys({{0, {0, 0, 0}}, {0.2f, {0, -3, 0}}}));
    // Two frames cover the 0.2 s clip. The other eight must neither carry the state time past the
    // clip's length nor move the object off its last key.
    Frames(10);
    EXPECT_EQ(anim->currentState(), "Off");
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.2f);
    EXPECT_EQ(go->transform()->localPosition(), Vec3(0, -3, 0));
}

TEST_F(AnimatorTest, ColourVisibilityAndEventsGoThroughTheirBindings) {
    auto* tint = go->AddComponent<Tint>();
    GameObject* glow = engine.activeScene()->CreateGameObject("glow", go->transform());
    // Colour is blended between keys, so alpha at 0.1 s is 1 - 0.1 / 0.4 = 0.75, while visibility
    // switches at its key without a blend. The event at 0 fires on entering the state.
    anim->AddState(AnimationClip("Pulse", 0.4f)
                       .Looping()
                       .ColorKeys({{0, {1, 1, 1, 1}}, {0.4f, {1, 1, 1, 0}}}, AnimationClip::ColorOf(tint))
                       .ActiveKeys({{0, true}, {0.2f, false}}, AnimationClip::ActiveOf(glow))
                       .AddEvent(0, [this] { events.push_back("start"); })
                       .AddEvent(0.3f, [this] { events.push_back("late"); }));
    Frames(1);  // Start enters at 0, the first Update moves to 0.1
    EXPECT_NEAR(tint->color.a, 0.75f, 1e-4f);
    EXPECT_TRUE(glow->activeSelf());
    // Now at 0.3 s: past the key that hides the glow at 0.2 s, and on the time of the late event.
    Frames(2);
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"start", "late"}));
    Frames(2);  // wraps at 0.4: the events of the next cycle
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"start", "late", "start"}));

    Object::Destroy(tint);
    Frames(3);  // a binding whose target is gone does nothing
}

TEST_F(AnimatorTest, ScaleOfAChildByPath) {
    GameObject* icon = engine.activeScene()->CreateGameObject("icon", go->transform());
    // The last argument is the path of the child to scale. The parent's scale is checked too,
    // since a track without a path would act on the animator's own object.
    anim->AddState(
        AnimationClip("Grow", 0.2f).PlayOnce().ScaleKeys({{0, {0, 0, 1}}, {0.2f, {3, 3, 1}}}, "icon"));
    Frames(5);
    EXPECT_FLOAT_EQ(icon->transform()->localScale().x, 3);
    EXPECT_FLOAT_EQ(ScaleX(), 1);
}

TEST_F(AnimatorTest, ATriggerWaitsForAStateThatCanUseItUnlessReset) {
    anim->AddState(AnimationClip("Idle").Looping());
    anim->AddState(AnimationClip("Busy", 0.3f).PlayOnce("Idle"));
    anim->AddState(AnimationClip("Go", 1).PlayOnce());
    anim->AddTransition("Idle", "Go", "Go");
    anim->Play("Busy");
    anim->SetTrigger("Go");  // set before the first frame, in a state without a transition for it
    Frames(2);
    EXPECT_EQ(anim->currentState(), "Busy");
    EXPECT_TRUE(anim->IsTriggerSet("Go"));
    // By the fourth frame the 0.3 s of Busy have run out and Idle, which has the transition, picks
    // up the waiting trigger.
    Frames(2);  // back in Idle: the trigger is used there
    EXPECT_EQ(anim->currentState(), "Go");

    anim->Play("Busy");
    anim->SetTrigger("Go");
    anim->ResetTrigger("Go");
    // Six frames outlast Busy. Had the trigger survived the reset, Idle would have gone on to Go,
    // a 1 s clip that names no next state, and the final state would be Go.
    Frames(6);
    EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(AnimatorTest, TransitionsFromTheCurrentStateComeBeforeAnyState) {
    anim->AddState(AnimationClip("On").Looping());
    anim->AddState(AnimationClip("Off").Looping());
    anim->AddState(AnimationClip("Flip", 0.1f).PlayOnce("Off"));
    // The any-state transition is added first, so a search in plain order of adding would end in
    // Off.
    anim->AddTransition("", "Press", "Off");
    anim->AddTransition("On", "Press", "Flip");
    Frames(1);
    anim->SetTrigger("Press");
    // Exactly one frame, because Flip lasts just 0.1 s and a longer wait would let it move on to
    // Off.
    Frames(1);
    EXPECT_EQ(anim->currentState(), "Flip");
}

TEST_F(AnimatorTest, UnknownStatesAreLoggedAndIgnored) {
    anim->AddState(AnimationClip("Idle").Looping());
    anim->AddTransition("", "Open", "Nowhere");
    // Capturing starts after the transition was added, so the message about Nowhere has to come
    // from trying to take it, not from adding it.
    testsupport::LogCapture log;
    anim->Play("Missing");
    anim->SetTrigger("Open");
    Frames(2);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_TRUE(log.Contains("has no state 'Missing'"));
    EXPECT_TRUE(log.Contains("has no state 'Nowhere'"));
}

}  // namespace

// When the scene changes by itself, as the idle loop asks it: every frame, at a deadline, or
// only on input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;
// What SecondsUntilChange gives when nothing but input can change the scene.
constexpr double kNever = Component::kNeverChanges;

// Runs a routine given from outside. Start calls the body, so it must be set after AddComponent
// and before the next frame; an empty std::function would throw when called.
class Waiter : public Behaviour {
  public:
    // The waiter is passed as an argument because a coroutine copies its parameters into its own
    // frame, while a lambda's captures stay in the lambda object.
    std::function<Routine(Waiter*)> body;
    int steps = 0;
    void Start() override { StartRoutine(body(this)); }
};

class Spinner : public Behaviour {  // moves its object every frame from Update
  public:
    void Update() override { transform()->SetLocalPosition({Time::time(), 0, 0}); }
};

struct IdleTest : ::testing::Test {
    Engine engine;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    Waiter* AddWaiter(std::function<Routine(Waiter*)> body) {
        auto* w = GameObject::Create("waiter")->AddComponent<Waiter>();
        w->body = std::move(body);
        return w;
    }
};

TEST(Idle, WhatKeepsFramesComing) {
    struct Case {
        const char* what;
        std::function<void(TweenSystem*)> make;
        // Work that a frame would use up, such as a posted call or a pending Start, has to be made
        // after the frame to be seen still waiting.
        bool afterFrame;   // made after the first frame (else before it)
        // Both ends are included, so equal values ask for an exact answer.
        double low, high;  // expected range of SecondsUntilChange
    };
    auto waiter = [](std::function<Routine(Waiter*)> body) {
        GameObject::Create("waiter")->AddComponent<Waiter>()->body = std::move(body);
    };
    std::vector<Case> cases = {
        {"nothing: only input changes it", [](TweenSystem*) {}, false, kNever, kNever},
        {"a routine waiting 2 s",
         [&](TweenSystem*) { waiter([](Waiter*) -> Routine { co_await WaitForSeconds(2); }); }, false, 1.9,
         2},
        {"a routine polling a predicate",
         [&](TweenSystem*) { waiter([](Waiter*) -> Routine { co_await WaitUntil([] { return false; }); }); },
         false, 0, 0},
        {"a component not started yet",
         [](TweenSystem*) { GameObject::Create("late")->AddComponent<Waiter>(); }, true, 0, 0},
        {"a tween",
         [](TweenSystem* tweens) {
             TweenSettings t;
             t.name = "t";
             tweens->Start(t);
         },
         false, 0, 0},
        {"work posted from another thread", [](TweenSystem*) { MainThread::Post([] {}); }, true, 0, 0},
        {"particles in flight",
         [](TweenSystem*) {
             auto* p = GameObject::Create("sparks")->AddComponent<ParticleSystem>();
             // Five seconds, so the particles easily outlive the single frame that is run.
             p->lifetime = {5, 5};
             p->Emit(3);
         },
         false, 0, 0},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that the scene of one cannot keep the next awake.
        Engine engine;
        auto* tweens = engine.AddSystem(std::make_unique<TweenSystem>());
        // Made before the frame, a routine gets to start and reach its wait. For the 2 s wait,
        // what is left afterwards lies between 1.9 and 2.
        if (!c.afterFrame) c.make(tweens);
        engine.Frame(kFrame);
        // The waiter made here has no body, which does no harm because no further frame runs to
        // start it.
        if (c.afterFrame) c.make(tweens);
        double wake = engine.SecondsUntilChange();
        EXPECT_GE(wake, c.low) << c.what;
        EXPECT_LE(wake, c.high) << c.what;
        // The queue of posted work does not belong to the engine object, so it is emptied here
        // before the next case.
        MainThread::RunPending();
    }
}

TEST_F(IdleTest, SkippedIdleTimeEndsTimedWaitsOnTime) {
    Waiter* w = AddWaiter([](Waiter* self) -> Routine {
        co_await WaitForSeconds(3);
        ++self->steps;
        co_await WaitForSecondsRealtime(1);
        ++self->steps;
    });
    // The first frame starts the routine, and its 3 s begin to count.
    Frames(1);
    double wake = engine.SecondsUntilChange();
    // The tolerance of 0.02 s leaves room for one frame of 1/60 s, about 0.017.
    ASSERT_NEAR(wake, 3, 0.02);
    engine.SkipIdleTime(wake);  // the loop slept until the deadline, drawing nothing
    // Skipping moves the time on; the routine itself continues in this frame, which makes steps 1
    // and begins the second wait.
    Frames(1);
    EXPECT_EQ(w->steps, 1);
    EXPECT_NEAR(engine.SecondsUntilChange(), 1, 0.02);
    Time::SetTimeScale(0);  // real-time waits ignore the time scale
    // Game time stands still at scale 0, yet the skipped second must still count for the real-time
    // wait.
    engine.SkipIdleTime(1);
    Frames(1);
    EXPECT_EQ(w->steps, 2);
    // The time scale is static, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(IdleTest, EndlessMotionStopsAWhileAfterTheLastInput) {
    // Two motions that have no end of their own: a component that moves its object in Update, and
    // a looping clip.
    GameObject::Create("spinner")->AddComponent<Spinner>();
    auto* pulse = GameObject::Create("pulse")->AddComponent<Animator>();
    AnimationClip loop("Pulse", 0.6f);
    loop.loop = true;
    pulse->AddState(loop);
    // Counts as input and so opens the period in which endless motion still asks for frames.
    engine.NoteActivity();
    Frames(2);
    EXPECT_EQ(engine.SecondsUntilChange(), 0);
    // A tenth of a second beyond the limit, so rounding cannot leave the time just short of it.
    engine.SkipIdleTime(Engine::kLoopingSeconds + 0.1);
    Frames(1);
    EXPECT_GE(engine.SecondsUntilChange(), kNever);  // frozen until input comes
    engine.NoteActivity();
    // No frame runs in between: input has to wake the scene at once.
    EXPECT_EQ(engine.SecondsUntilChange(), 0);
}

TEST_F(IdleTest, ATrailFadesThenRests) {
    GameObject* ball = GameObject::Create("ball");
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->time = 0.2f;
    // Ten frames last about 0.17 s, less than the trail's 0.2 s, so the ribbon is still there when
    // the loop ends.
    for (int i = 0; i < 10; ++i) {
        ball->transform()->SetPosition({i * 0.5f, 0, 0});
        Frames(1);
    }
    EXPECT_EQ(trail->SecondsUntilChange(), 0);  // the ribbon fades
    Frames(30);                                 // 0.5 s at rest: only the head's point is left
    EXPECT_GE(trail->SecondsUntilChange(), kNever);
}

}  // namespace

// Easing curves and named tweens of a 2D point on the frame clock.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// The end point test covers only the curves listed here, so a curve added to Ease needs an entry
// too.
constexpr Ease kAllEases[] = {Ease::Linear,   Ease::SineIn,     Ease::SineOut,   Ease::SineInOut,
                              Ease::QuadIn,   Ease::QuadOut,    Ease::QuadInOut, Ease::CubicIn,
                              Ease::CubicOut, Ease::CubicInOut, Ease::BackOut,   Ease::ElasticOut};

// The ends are compared exactly, not nearly, because a tween has to land on its target value.
// Times outside 0..1 give the nearer end.
TEST(EasingTest, EveryCurveStartsAtZeroEndsExactlyAtOneAndClamps) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(Easing::Evaluate(e, 0), 0.f);
        EXPECT_EQ(Easing::Evaluate(e, 1), 1.f);
        EXPECT_EQ(Easing::Evaluate(e, -3), 0.f);
        EXPECT_EQ(Easing::Evaluate(e, 2), 1.f);
    }
}

TEST(EasingTest, CurvesHaveTheirShape) {
    // Expected values come from the curve formulas: SineInOut at 0.25 is (1 - cos(pi/4)) / 2 =
    // 0.1464, and QuadInOut at 0.75 is 1 - 0.5 * 0.5 / 2 = 0.875. The in-out curves are sampled
    // away from 0.5, where their symmetry gives 0.5 whatever the shape.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::SineIn, 0.5f, 0.29289322f},
        {Ease::SineOut, 0.5f, 0.70710678f}, {Ease::SineInOut, 0.25f, 0.14644661f},
        {Ease::QuadIn, 0.5f, 0.25f},        {Ease::QuadOut, 0.5f, 0.75f},
        {Ease::QuadInOut, 0.75f, 0.875f},   {Ease::CubicIn, 0.5f, 0.125f},
        {Ease::CubicOut, 0.5f, 0.875f},     {Ease::CubicInOut, 0.25f, 0.0625f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);

    // The springy curves pass the end on the way and come back to it.
    for (Ease e : {Ease::BackOut, Ease::ElasticOut}) {
        float peak = 0;
        // The peak lies somewhere inside the range, so 101 evenly spaced samples are searched for
        // it.
        for (int i = 0; i <= 100; ++i) peak = std::max(peak, Easing::Evaluate(e, i / 100.f));
        EXPECT_GT(peak, 1.05f) << static_cast<int>(e);
    }
}

// An empty component whose only use is its lifetime: a tween can be tied to it.
class Owner : public Behaviour {};

// Starts a tween from its own Update, as game code does.
class Starter : public Behaviour {
  public:
    // Borrowed from the fixture; it must be set before the tween takes its first step.
    std::vector<Vec2>* steps = nullptr;
    bool done = false;
    void Update() override {
        // Without this guard each Update would start "fromUpdate" again, replacing the running
        // tween.
        if (done) return;
        done = true;
        Tween::To(this, "fromUpdate", {0, 0}, {1, 1}, 1, Ease::Linear,
                  [this](Vec2 p) { steps->push_back(p); });
    }
};

class TweenTest : public ::testing::Test {
  protected:
    Engine engine;
    // The engine takes ownership and hands back a plain pointer, usable as long as the engine
    // lives. The engine member must stay declared above this one, since this initializer calls it.
    TweenSystem* tweens = engine.AddSystem(std::make_unique<TweenSystem>());
    std::vector<Vec2> steps;
    std::vector<std::string> events;
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // The path runs from (0, 0) to (10, -20), so with linear easing x is ten times the progress.
    // Tweens built here write to the same two vectors, so a test that runs two of them sees their
    // entries mixed unless it replaces a callback.
    TweenSettings Settings(std::string name, float duration) {
        TweenSettings s;
        s.name = std::move(name);
        s.from = {0, 0};
        s.to = {10, -20};
        s.duration = duration;
        s.onStep = [this](Vec2 p) { steps.push_back(p); };
        s.onComplete = [this] { events.push_back("complete"); };
        return s;
    }
};

TEST_F(TweenTest, StepsEachFrameAndEndsExactlyOnTargetThenCompletesOnce) {
    Tween::To(
        nullptr, "slide", {0, 0}, {10, -20}, 0.5f, Ease::Linear,
        [this](Vec2 p) {
            steps.push_back(p);
            events.push_back("step");
        },
        [this] { events.push_back("complete"); });
    EXPECT_TRUE(Tween::IsRunning("slide"));
    // Each 0.1 s frame is a fifth of the 0.5 s duration: after two frames the progress is 0.4,
    // which puts y at -20 * 0.4 = -8.
    Frames(2);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0].x, 2, 1e-4f);
    EXPECT_NEAR(steps[1].y, -8, 1e-4f);
    // Three frames are left to run; the two extra ones show that neither steps nor completion
    // repeat.
    Frames(5);
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.back(), Vec2(10, -20));
    EXPECT_EQ(events.back(), "complete");
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete"), 1);
    EXPECT_FALSE(Tween::IsRunning("slide"));
}

TEST_F(TweenTest, EasingShapesTheSteps) {
    TweenSettings s = Settings("ease", 1);
    s.ease = Ease::CubicOut;
    tweens->Start(s);
    Frames(5);
    // Five frames are half the duration, where CubicOut gives 1 - 0.5^3 = 0.875.
    EXPECT_NEAR(steps.back().x, 10 * 0.875f, 1e-3f);
}

TEST_F(TweenTest, ATweenStartedDuringAFrameFirstStepsOnTheNext) {
    auto* starter = GameObject::Create("starter")->AddComponent<Starter>();
    starter->steps = &steps;
    // Update starts the tween within this frame, whose time must not count towards it. The next
    // frame is then its first 0.1 s of 1 s, hence x = 0.1.
    Frames(1);
    EXPECT_TRUE(Tween::IsRunning("fromUpdate"));
    EXPECT_TRUE(steps.empty());
    Frames(1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0].x, 0.1f, 1e-5f);
}

TEST_F(TweenTest, KillByNameStopsWithoutCompletion) {
    tweens->Start(Settings("a", 1));
    tweens->Start(Settings("b", 1));
    Frames(2);
    EXPECT_TRUE(Tween::Kill("a"));
    EXPECT_FALSE(Tween::Kill("a"));
    EXPECT_FALSE(Tween::IsRunning("a"));
    EXPECT_TRUE(Tween::IsRunning("b"));
    Frames(20);
    EXPECT_EQ(events.size(), 1u);  // only b completed
    // Two frames with both tweens running give 4 steps; b alone then needs 8 more to fill its 1 s.
    EXPECT_EQ(steps.size(), 4u + 8u);
}

TEST_F(TweenTest, AStartUnderARunningNameReplacesIt) {
    tweens->Start(Settings("move", 1));
    Frames(3);
    TweenSettings again = Settings("move", 0.2f);
    // A different word tells the two completions apart: the replaced tween must never report
    // "complete".
    again.onComplete = [this] { events.push_back("second"); };
    tweens->Start(again);
    EXPECT_EQ(tweens->runningCount(), 1);
    Frames(20);
    EXPECT_EQ(events, std::vector<std::string>{"second"});
}

TEST_F(TweenTest, ACompletionMayStartTheNextTweenUnderTheSameName) {
    TweenSettings first = Settings("chain", 0.2f);
    // The new tween takes the name while the old one is still finishing, so ending the old one
    // must not remove it. Both together need 0.4 s of the 1 s run below.
    first.onComplete = [this] {
        events.push_back("first");
        TweenSettings next = Settings("chain", 0.2f);
        next.onComplete = [this] { events.push_back("second"); };
        tweens->Start(next);
    };
    tweens->Start(first);
    Frames(10);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TweenTest, ATweenWhoseOwnerIsDestroyedStopsSilently) {
    GameObject* go = GameObject::Create("button");
    auto* owner = go->AddComponent<Owner>();
    TweenSettings s = Settings("button", 1);
    s.owner = owner;
    tweens->Start(s);
    Frames(2);
    testsupport::LogCapture log;
    Object::Destroy(go);  // deleted at the end of the next frame
    Frames(12);
    // The count stays at the two steps made before Destroy, so the tween stops at once, although
    // the object itself lasts until the end of the next frame.
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Tween::IsRunning("button"));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TweenTest, DelayAndUnscaledTime) {
    TweenSettings scaled = Settings("scaled", 0.5f);
    scaled.delay = 0.25f;
    TweenSettings real = Settings("real", 0.5f);
    real.unscaledTime = true;
    // Its own callback keeps this tween's steps out of the vector, which then shows the scaled
    // tween alone.
    real.onStep = [this](Vec2) { events.push_back("real step"); };
    tweens->Start(scaled);
    tweens->Start(real);
    Time::SetTimeScale(0);
    // One second of real time finishes the unscaled 0.5 s tween, while at time scale 0 the other
    // does not even use up its delay.
    Frames(10);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(Tween::IsRunning("real"));
    Time::SetTimeScale(1);
    Frames(2);
    EXPECT_TRUE(steps.empty());  // still in its delay
    // The third frame brings scaled time to 0.3 s, which is 0.05 s into a 0.5 s tween: a tenth of
    // the way, so x = 1.
    Frames(1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0].x, 1, 1e-3f);  // 0.05 s past the delay
}

TEST_F(TweenTest, AThrowingCallbackEndsOnlyItsOwnTween) {
    TweenSettings bad = Settings("bad", 1);
    bad.onStep = [](Vec2) { throw std::runtime_error("boom"); };
    tweens->Start(bad);
    // Started after the throwing tween and due to finish within the five frames, so its completion
    // shows that the exception did not stop the others.
    tweens->Start(Settings("good", 0.3f));
    testsupport::LogCapture log;
    Frames(5);
    EXPECT_TRUE(log.Contains("Tween 'bad' failed: boom"));
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
}

// No TweenSystem is added and no frame is run, so both callbacks have to be called inside To.
// Duration and easing play no part: there is a single step, straight on the target.
TEST(TweenWithoutSystemTest, JumpsToItsEndWithAWarning) {
    Engine engine;
    testsupport::LogCapture log;
    std::vector<Vec2> steps;
    bool done = false;
    Tween::To(
        nullptr, "slide", {0, 0}, {3, 4}, 1, Ease::SineIn, [&](Vec2 p) { steps.push_back(p); },
        [&] { done = true; });
    EXPECT_EQ(steps, std::vector<Vec2>{Vec2(3, 4)});
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.Contains("No tween system"));
}

}  // namespace

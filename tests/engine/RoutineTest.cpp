// Routines against scaled and real time, frames, predicates and nesting.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Runs coroutines on a component and checks on which frame each one resumes, ends or is stopped.
// Host adds nothing to Behaviour; it is there to own the routines. The tests start a routine, step
// the engine by hand in slices of 0.1 s and read counters or logs that the routine writes through
// references. Those variables must therefore live for as long as the routine can still resume.
class Host : public Behaviour {};

class RoutineTest : public ::testing::Test {
  protected:
    Engine engine;
    // Members are initialised in the order they are declared, so the engine exists before this
    // object is created in it.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

Routine Wait(float s, std::vector<std::string>& log) {
    log.push_back("begin");
    co_await WaitForSeconds(s);
    log.push_back("end");
}

TEST_F(RoutineTest, RunsSynchronouslyUntilFirstWait) {
    std::vector<std::string> log;
    host->StartRoutine(Wait(0.25f, log));
    EXPECT_EQ(log, std::vector<std::string>{"begin"});
    // The wait of 0.25 s is not over at 0.2 and ends on the first frame that reaches it, at 0.3.
    Frames(2);  // t = 0.2
    EXPECT_EQ(log.size(), 1u);
    Frames(1);  // t = 0.3
    EXPECT_EQ(log.back(), "end");
    EXPECT_EQ(host->runningRoutineCount(), 0);
}

TEST_F(RoutineTest, ScaledWaitsStopWithTimeScaleRealtimeDoesNot) {
    bool scaled = false, real = false;
    // The flag is passed as a parameter and not captured: the lambda is a temporary that dies with
    // this statement, while parameters are kept in the coroutine's own frame.
    host->StartRoutine([](bool& f) -> Routine {
        co_await WaitForSeconds(0.15f);
        f = true;
    }(scaled));
    host->StartRoutine([](bool& f) -> Routine {
        co_await WaitForSecondsRealtime(0.15f);
        f = true;
    }(real));
    Time::SetTimeScale(0);
    // Three frames are 0.3 s of real time but 0 s of scaled time.
    Frames(3);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    Time::SetTimeScale(0.5f);
    Frames(3);  // 0.15 s of scaled time
    EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, NextFrameResumesOnTheFollowingFrameOnly) {
    int steps = 0;
    host->StartRoutine([](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    }(steps));
    EXPECT_EQ(steps, 1);
    // One step ran inside StartRoutine and each frame adds one, so 1 + 3 = 4.
    Frames(3);
    EXPECT_EQ(steps, 4);
}

TEST_F(RoutineTest, WaitUntilAndNestedRoutine) {
    bool flag = false;
    std::vector<std::string> log;
    host->StartRoutine([](bool& f, std::vector<std::string>& l) -> Routine {
        co_await WaitUntil([&f] { return f; });
        l.push_back("flag");
        co_await Wait(0.1f, l);  // a child routine: resumes after it ends
        l.push_back("after child");
    }(flag, log));
    Frames(2);
    EXPECT_TRUE(log.empty());
    flag = true;
    // The predicate holds on this frame, and the child starts within the same resume, so "flag"
    // and "begin" arrive together.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"flag", "begin"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"flag", "begin", "end", "after child"}));
}

TEST_F(RoutineTest, StoppedWithTheirComponentOrObject) {
    int steps = 0;
    auto loop = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    };
    RoutineHandle h = host->StartRoutine(loop(steps));
    Frames(1);
    host->StopRoutine(h);
    Frames(2);
    // One step at the start and one in the single frame before the stop.
    EXPECT_EQ(steps, 2);

    host->StartRoutine(loop(steps));
    // Deactivating ends the routine for good. Activating again does not revive it, so the count
    // stays at the 3 reached by the start.
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(steps, 3);

    host->StartRoutine(loop(steps));
    Object::Destroy(host->gameObject());
    Frames(2);
    EXPECT_EQ(steps, 4);
}

TEST_F(RoutineTest, RoutineMayStopItselfAndStartOthers) {
    int other = 0;
    host->StartRoutine([](Host* h, int& o) -> Routine {
        co_await NextFrame();
        // Stopping does not cut off the running code: it goes on to its next co_await and can
        // still start a new routine, which the earlier stop does not touch. That one counts to 1
        // at once and to 2 a frame later.
        h->StopAllRoutines();
        h->StartRoutine([](int& x) -> Routine {
            ++x;
            co_await NextFrame();
            ++x;
        }(o));
        co_await NextFrame();
        o = 100;  // never reached: stopped above
    }(host, other));
    Frames(3);
    EXPECT_EQ(other, 2);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    int later = 0;
    host->StartRoutine([]() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("bad");
    }());
    host->StartRoutine([](int& n) -> Routine {
        co_await NextFrame();
        co_await NextFrame();
        n = 1;
    }(later));
    // The first routine throws during frame 1, and the exception must not leave Frame. The second
    // one gets past its two waits on frame 2.
    Frames(3);
    EXPECT_EQ(later, 1);
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    std::vector<std::string> log;
    host->gameObject()->SetActive(false);
    // Calling Wait only creates the coroutine. Its body would run in StartRoutine, which refuses
    // here, so not even "begin" is logged.
    EXPECT_FALSE(host->StartRoutine(Wait(1, log)));
    EXPECT_TRUE(log.empty());
}

}  // namespace

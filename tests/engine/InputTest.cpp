// Input state over frames: touch phases, mouse edges, wheel axis, keys, SDL event translation.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/input/Screen.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Runs an Engine with an InputSystem and checks what the static Input class reports from frame to
// frame. The usual pattern is to queue raw events, by the Inject calls, a feeder or SDL events
// dispatched through the engine, then to call Frame and read the state it produced. Edges such as
// a button going down last for one frame, so the number of Frame calls between steps is part of
// what is tested. The screen size set here is the one the SDL test converts window coordinates
// against.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        // The engine takes ownership of the system; the fixture keeps a plain pointer for
        // injecting events.
        input = engine.AddSystem(std::make_unique<InputSystem>());
    }
    void Frame() { engine.Frame(1.f / 60.f); }
    // Collects the phases in touch index order, so an empty result means that no touch is present.
    std::vector<TouchPhase> Phases() {
        std::vector<TouchPhase> out;
        for (int i = 0; i < Input::touchCount(); ++i) out.push_back(Input::GetTouch(i).phase);
        return out;
    }

    Engine engine;
    InputSystem* input = nullptr;
};

TEST_F(InputTest, TouchGoesThroughEveryPhaseOncePerFrame) {
    using P = TouchPhase;
    struct Step {
        const char* action;  // what is injected before the frame
        std::vector<P> phases;
    };
    // An empty action injects nothing. The steps after "down" and "move" show that a resting
    // finger reads Stationary, and the last one that an ended touch is gone a frame later.
    const std::vector<Step> steps = {
        {"down", {P::Began}},  {"", {P::Stationary}}, {"move", {P::Moved}},
        {"", {P::Stationary}}, {"up", {P::Ended}},    {"", {}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string a = steps[i].action;
        if (a == "down") input->InjectPress({100, 200}, 0);
        if (a == "move") input->InjectMove({110, 230}, 0);
        if (a == "up") input->InjectRelease({110, 230}, 0);
        Frame();
        // The frame number is printed from 1, and the action tells which step failed.
        EXPECT_EQ(Phases(), steps[i].phases) << "frame " << i + 1 << " (" << a << ")";
    }
}

TEST_F(InputTest, TouchDownAndUpInOneFrameStillShowsBeganThenEnded) {
    input->InjectPress({50, 60}, 0);
    // The release is held back for a frame. If both were applied at once, a quick tap would never
    // be seen as Began, so the touch lives through two frames and is gone in the third.
    input->InjectRelease({50, 60}, 0);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MovedTouchReportsPositionAndDelta) {
    input->InjectPress({100, 100}, 0);
    Frame();
    input->InjectMove({120, 90}, 0);
    input->InjectMove({130, 80}, 0);  // two moves in one frame add up
    Frame();
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.position, (Vec2{130, 80}));
    // The delta runs from the position of the last frame, not from the last move: 130 - 100 = 30
    // and 80 - 100 = -20.
    EXPECT_EQ(t.deltaPosition, (Vec2{30, -20}));
    Frame();
    // Without new movement the delta falls back to zero and does not repeat the old one.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));
}

TEST_F(InputTest, FingerIdsAreSmallAndReusedLikeOnPhones) {
    // The injected ids 5 and 7 are those of the source. Callers see the lowest free numbers
    // instead, here 0 and 1.
    input->InjectPress({10, 10}, 5);
    input->InjectPress({20, 20}, 7);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    input->InjectRelease({10, 10}, 5);
    // Two frames are needed: the first shows the touch as Ended, the second removes it and frees
    // its id.
    Frame();
    Frame();
    input->InjectPress({30, 30}, 9);  // takes the free id 0, not 2
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The list is ordered by when a touch began, not by finger id, so the older finger 1 now comes
    // before the new finger 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).position, (Vec2{30, 30}));
}

TEST_F(InputTest, MouseButtonEdgesLastOneFrame) {
    // The pointer id decides the kind of input: this constant stands for the left mouse button,
    // while small ids such as 0 are fingers.
    input->InjectPress({200, 300}, kMouseLeftPointer);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), (Vec3{200, 300, 0}));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The release carries a position of its own, which moves the mouse without a separate move
    // event.
    input->InjectRelease({210, 300}, kMouseLeftPointer);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vec3{210, 300, 0}));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, ClickWithinOneFrameShowsBothEdges) {
    input->InjectPress({1, 1}, kMouseRightPointer);
    // Unlike a touch, a mouse click inside one frame is not spread over two: down and up are both
    // true at once, and the button already reads as not held.
    input->InjectRelease({1, 1}, kMouseRightPointer);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, FirstFingerActsAsLeftMouseButton) {
    input->InjectPress({100, 100}, 0);
    input->InjectPress({300, 300}, 1);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec3{100, 100, 0}));
    // The simulated mouse adds no pointer events of its own: the UI sees the two fingers only.
    ASSERT_EQ(input->frameEvents().size(), 2u);
    EXPECT_EQ(input->frameEvents()[0].pointerId, 0);
    EXPECT_EQ(input->frameEvents()[1].pointerId, 1);
    input->InjectMove({300, 320}, 1);  // the second finger does not move the mouse
    // The second finger's move was queued before this one, yet the mouse ends at (120, 100), so
    // only the first finger drives it.
    input->InjectMove({120, 100}, 0);
    Frame();
    EXPECT_EQ(Input::mousePosition(), (Vec3{120, 100, 0}));
    input->InjectRelease({120, 100}, 0);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::touchSupported());
}

TEST_F(InputTest, ScrollWheelAxisIsATenthPerNotchForOneFrame) {
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
    input->InjectWheel(1);
    input->InjectWheel(2);
    Frame();
    // The notches of one frame add up before scaling: (1 + 2) * 0.1 = 0.3, while mouseScrollDelta
    // gives the plain sum of 3.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.3f);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 3);
    Frame();
    // The wheel has no held state, so a frame without wheel events reads zero.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
    input->InjectWheel(-1);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.1f);
}

TEST_F(InputTest, UnknownAxisIsLoggedOnceAndReadsZero) {
    testsupport::LogCapture log;
    EXPECT_EQ(Input::GetAxis("Horizontall"), 0);
    // The second read must also return zero, but without a second log line; otherwise code that
    // polls a misspelt axis would fill the log on each frame.
    EXPECT_EQ(Input::GetAxis("Horizontall"), 0);
    EXPECT_EQ(log.Count("Input axis 'Horizontall' is not set up"), 1);
}

TEST_F(InputTest, KeysHaveDownHeldAndUp) {
    input->InjectKey(KeyCode::Escape, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // Keys can be asked for by name as well as by KeyCode, and both lead to the same state.
    EXPECT_TRUE(Input::GetKeyDown("Escape"));
    EXPECT_FALSE(Input::GetKey(KeyCode::R));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    // The key stays held with no new event until its release is injected.
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    input->InjectKey(KeyCode::Escape, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputTest, SdlEventsArriveInScreenPixelsFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 100;  // window coordinates: y down
    engine.DispatchEvent(e);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The y axis is turned round against the screen height: 960 - 100 = 860, while x stays 40.
    EXPECT_EQ(Input::mousePosition(), (Vec3{40, 860, 0}));

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 3;
    f.tfinger.fingerId = 77;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;  // normalised over the window, y down
    engine.DispatchEvent(f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The finger position is scaled to the screen and then turned round: 0.5 * 540 = 270 and (1 -
    // 0.25) * 960 = 720.
    EXPECT_EQ(Input::GetTouch(0).position, (Vec2{270, 720}));

    // SDL's mouse made from the touch is not counted twice.
    SDL_Event synth{};
    synth.type = SDL_MOUSEBUTTONUP;
    // This id marks a mouse event that SDL made from a touch. The release must be ignored: the
    // left button pressed above is still down, and taking this event would let it go.
    synth.button.which = SDL_TOUCH_MOUSEID;
    synth.button.button = SDL_BUTTON_LEFT;
    engine.DispatchEvent(synth);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1;
    // A flipped wheel reports its amount with the opposite sign, so one notch of +1 has to read as
    // -0.1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    engine.DispatchEvent(wheel);
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.1f);
}

TEST_F(InputTest, OutOfRangeTouchIsLoggedNotACrash) {
    testsupport::LogCapture log;
    // No touch exists here. An index past the end gives a default Touch and a log line that names
    // the index.
    Touch t = Input::GetTouch(3);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_TRUE(log.Contains("GetTouch(3)"));
}

TEST_F(InputTest, FeedersInjectIntoTheFrameTheyAreCalledFor) {
    std::vector<long> seen;
    input->AddFeeder([&](long frame) {
        seen.push_back(frame);
        // The feeder runs before the frame's events are processed, so a press injected here is
        // already visible in frame 2 and not one frame late.
        if (frame == 2) input->InjectPress({5, 5}, kMouseLeftPointer);
    });
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The feeder is called once per frame, and frame numbers start at 1.
    EXPECT_EQ(seen, (std::vector<long>{1, 2}));
}

}  // namespace

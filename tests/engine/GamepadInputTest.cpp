// Game-controller events become the keys the screens play with.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/input/InputSystem.h"

using namespace engine;

namespace {

// Fills in the type and the button and leaves the rest at zero, the controller's id and the state
// field included. A press therefore differs from a release by the event type alone.
SDL_Event ButtonEvent(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// Travel runs from -1 to 1 and is scaled to SDL's signed 16-bit range: 0.6 becomes 19660, the
// fraction being cut off. A travel beyond that range would not fit the Sint16.
SDL_Event AxisEvent(int axis, float travel) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(travel * 32767);
    return e;
}

class GamepadInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // InputSystem comes first because GamepadInput is built with a reference to it. The engine
        // takes over both systems, and the fixture keeps plain pointers.
        input = engine.AddSystem(std::make_unique<InputSystem>());
        pad = engine.AddSystem(std::make_unique<GamepadInput>(*input, false));
    }
    // Sends the events, runs a frame, and returns the keys held after it.
    std::set<KeyCode> After(const std::vector<SDL_Event>& events) {
        // The events go in before the frame and the keys are read after it, so events passed in
        // one call act within the same frame.
        for (const SDL_Event& e : events) engine.DispatchEvent(e);
        engine.Frame(1.f / 60.f);
        // Just the keys listed here are looked at. A button mapped to some other key would go
        // unnoticed until that key is added.
        std::set<KeyCode> held;
        for (KeyCode k :
             {KeyCode::Space, KeyCode::Escape, KeyCode::Return, KeyCode::R, KeyCode::Tab, KeyCode::LeftShift,
              KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow})
            if (Input::GetKey(k)) held.insert(k);
        return held;
    }

    Engine engine;
    InputSystem* input = nullptr;
    GamepadInput* pad = nullptr;
};

TEST_F(GamepadInputTest, ButtonsAreTheKeysOfTheScreens) {
    struct Case {
        int button;
        // The whole set is compared, so an extra key fails as much as a lacking one. The left
        // shoulder holds two keys at once, and Y holds none.
        std::set<KeyCode> keys;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {KeyCode::Space}},
        {SDL_CONTROLLER_BUTTON_B, {KeyCode::Escape}},
        {SDL_CONTROLLER_BUTTON_BACK, {KeyCode::Escape}},
        {SDL_CONTROLLER_BUTTON_START, {KeyCode::Return}},
        {SDL_CONTROLLER_BUTTON_X, {KeyCode::R}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {KeyCode::UpArrow}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {KeyCode::DownArrow}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {KeyCode::LeftArrow}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {KeyCode::RightArrow}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {KeyCode::Tab}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {KeyCode::LeftShift, KeyCode::Tab}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(After({ButtonEvent(c.button, true)}), c.keys) << "button " << c.button;
        // The release must leave nothing held, which also gives the next case a clean start.
        EXPECT_EQ(After({ButtonEvent(c.button, false)}), std::set<KeyCode>{}) << "button " << c.button;
    }
}

TEST_F(GamepadInputTest, TheStickHoldsAnArrowWithHysteresis) {
    using K = KeyCode;
    // The steps share one controller and build on each other, so their order matters. An axis
    // keeps its last value while the other moves: Left stays held through the first step of the y
    // axis.
    struct Step {
        int axis;
        float travel;
        std::set<KeyCode> held;
    } steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 0.4f, {}},                           // not far enough
        {SDL_CONTROLLER_AXIS_LEFTX, 0.6f, {K::RightArrow}},              // pressed
        {SDL_CONTROLLER_AXIS_LEFTX, 0.4f, {K::RightArrow}},              // between the thresholds: held
        {SDL_CONTROLLER_AXIS_LEFTX, -0.7f, {K::LeftArrow}},              // straight across
        {SDL_CONTROLLER_AXIS_LEFTY, -0.8f, {K::LeftArrow, K::UpArrow}},  // stick y grows downwards
        {SDL_CONTROLLER_AXIS_LEFTX, 0.1f, {K::UpArrow}},                 // released
        {SDL_CONTROLLER_AXIS_LEFTY, 0.9f, {K::DownArrow}},
        {SDL_CONTROLLER_AXIS_RIGHTX, 1.0f, {K::DownArrow}},  // the right stick is not mapped
    };
    // A travel of 0.4 gives nothing from rest but keeps Right held after 0.6. So a press needs
    // more than 0.4 and at most 0.6, while the release comes somewhere from 0.1 up to 0.4.
    for (const Step& s : steps) EXPECT_EQ(After({AxisEvent(s.axis, s.travel)}), s.held) << s.travel;
}

TEST_F(GamepadInputTest, AKeyHeldTwiceIsReleasedByTheLastAndARemovedControllerLetsGo) {
    // The d-pad and the stick both hold Right: it stays down until both let go.
    EXPECT_EQ(After({ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true),
                     AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.9f)}),
              std::set<KeyCode>{KeyCode::RightArrow});
    // The button is up, but the stick still stands at 0.9, so one of the two holders is left and
    // the key must stay down.
    EXPECT_EQ(After({ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false)}),
              std::set<KeyCode>{KeyCode::RightArrow});
    // Now one key is held by the stick and another by a button, so the removal below has to
    // release both kinds.
    EXPECT_EQ(After({ButtonEvent(SDL_CONTROLLER_BUTTON_A, true)}),
              (std::set<KeyCode>{KeyCode::RightArrow, KeyCode::Space}));
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // No button or axis event tells of the release here, so the keys have to be let go on the
    // removal itself.
    EXPECT_EQ(After({removed}), std::set<KeyCode>{});
    // The stick starts from rest again: a small travel presses nothing.
    EXPECT_EQ(After({AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.4f)}), std::set<KeyCode>{});
}

}  // namespace

#pragma once
// Game controllers (SDL's GameController API) as keys, so every screen that plays with the
// keyboard plays with a controller too:
//   A -> Space (activate, shoot)        B, Back -> Escape (back)     Start -> Return
//   X -> R (replay)                     D-pad and left stick -> arrow keys
//   right shoulder -> Tab               left shoulder -> Shift+Tab
// The left stick presses an arrow past half its travel and lets go below a third, so a stick
// resting near a threshold does not chatter. Controllers are opened as they are plugged in
// (windowed runs); headless runs open none, but events handed to OnEvent are mapped the same way.
#include <SDL.h>

#include <map>
#include <set>

#include "engine/Engine.h"
#include "engine/input/KeyCode.h"

namespace engine {

class InputSystem;

class GamepadInput : public EngineSystem {
  public:
    explicit GamepadInput(InputSystem& input, bool openDevices = true);
    ~GamepadInput() override;
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    static constexpr float kPressTravel = 0.5f;
    static constexpr float kReleaseTravel = 0.33f;

    int openCount() const { return static_cast<int>(open_.size()); }
    void OnEvent(const PlatformEvent& event) override;

  private:
    void Button(int button, bool down);
    void Axis(int axis, float value);
    void Key(KeyCode key, bool down);

    InputSystem& input_;
    bool subsystem_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    // Keys held by the controller (several sources may hold the same key).
    std::multiset<int> held_;
    int stickX_ = 0, stickY_ = 0;  // -1, 0, 1: the arrow the left stick holds
};

}  // namespace engine

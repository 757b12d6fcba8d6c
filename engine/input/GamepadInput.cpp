/*
 * Turns controller events into key presses and releases injected into the InputSystem, where they
 * wait in its queue until a frame is committed. OnEvent opens and closes devices and routes
 * buttons to Button and stick motion to Axis. Both end in Key, which tracks in held_ how many
 * sources hold each key and injects just the first press and the last release.
 */
#include "engine/input/GamepadInput.h"

#include <SDL.h>

#include <cmath>

#include "engine/Debug.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlatformEvent.h"

namespace engine {

GamepadInput::GamepadInput(InputSystem& input, bool openDevices) : input_(input) {
    // When this returns early subsystem_ stays false, so OnEvent opens no device but still maps
    // button and axis events.
    if (!openDevices || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Debug::LogWarning(std::string("Game controllers are not available: ") + SDL_GetError());
        return;
    }
    subsystem_ = true;
    // Controllers already plugged in arrive as SDL_CONTROLLERDEVICEADDED events as well.
}

GamepadInput::~GamepadInput() {
    // Handles are closed before the subsystem that owns them shuts down.
    for (auto& [id, c] : open_) SDL_GameControllerClose(c);
    open_.clear();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadInput::Key(KeyCode key, bool down) {
    int k = static_cast<int>(key);
    if (down) {
        // With D-pad up and the stick up together, held_ contains UpArrow twice but one press is
        // injected; letting go of either source leaves the key down.
        if (held_.count(k) == 0) input_.InjectKey(key, true);
        held_.insert(k);
    } else if (auto it = held_.find(k); it != held_.end()) {
        // Erasing by iterator removes one holder; erasing by value would remove them all. A
        // release without a matching press never gets here.
        held_.erase(it);
        if (held_.count(k) == 0) input_.InjectKey(key, false);
    }
}

void GamepadInput::Button(int button, bool down) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            Key(KeyCode::Space, down);
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            Key(KeyCode::Escape, down);
            break;
        case SDL_CONTROLLER_BUTTON_START:
            Key(KeyCode::Return, down);
            break;
        case SDL_CONTROLLER_BUTTON_X:
            Key(KeyCode::R, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            Key(KeyCode::UpArrow, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            Key(KeyCode::DownArrow, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            Key(KeyCode::LeftArrow, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            Key(KeyCode::RightArrow, down);
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            Key(KeyCode::Tab, down);
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            // Shift first, so Tab is read with it held.
            if (down) {
                Key(KeyCode::LeftShift, true);
                Key(KeyCode::Tab, true);
            } else {
                // Released in reverse order, so Tab also comes up while Shift is still held.
                Key(KeyCode::Tab, false);
                Key(KeyCode::LeftShift, false);
            }
            break;
        default:
            break;
    }
}

void GamepadInput::Axis(int axis, float value) {
    int* state;
    KeyCode negative, positive;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        state = &stickX_;
        negative = KeyCode::LeftArrow;
        positive = KeyCode::RightArrow;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // SDL's stick y grows downwards.
        state = &stickY_;
        negative = KeyCode::UpArrow;
        positive = KeyCode::DownArrow;
    } else {
        return;
    }
    // Between the thresholds the old state stands: after 0.6 has pressed the arrow, 0.4 keeps it
    // held and 0.3 releases it, while 0.4 from rest presses nothing.
    int want = *state;
    if (value >= kPressTravel)
        want = 1;
    else if (value <= -kPressTravel)
        want = -1;
    else if (std::abs(value) < kReleaseTravel)
        want = 0;
    if (want == *state) return;
    // The old arrow goes up before the new one goes down, so a flick from one side to the other in
    // a single event does not leave the stick holding both.
    if (*state != 0) Key(*state < 0 ? negative : positive, false);
    if (want != 0) Key(want < 0 ? negative : positive, true);
    *state = want;
}

void GamepadInput::OnEvent(const PlatformEvent& platformEvent) {
    const SDL_Event& e = platformEvent.sdl;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (subsystem_) {
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    // SDL passes a device index in the added event but an instance id in the
                    // removed one, so open_ is keyed by the instance id.
                    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                    // A second added event for a known controller opens it again; SDL counts
                    // opens, so this close undoes just the extra one.
                    if (open_.count(id)) {
                        SDL_GameControllerClose(c);
                    } else {
                        open_[id] = c;
                        Debug::Log(std::string("Game controller connected: ") +
                                   (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
                    }
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = open_.find(e.cdevice.which); it != open_.end()) {
                SDL_GameControllerClose(it->second);
                open_.erase(it);
            }
            // Nothing stays held by a controller that left.
            while (!held_.empty()) Key(static_cast<KeyCode>(*held_.begin()), false);
            // Has to be reset along with the keys: a stale 1 would make the next push in that
            // direction look like no change, and no arrow would be pressed.
            stickX_ = stickY_ = 0;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // SDL's axis runs from -32768 to 32767, so full negative travel lands just below -1,
            // which the threshold tests in Axis accept.
            Axis(e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.f);
            break;
        default:
            break;
    }
}

}  // namespace engine

#pragma once
// Static access to the input of the current frame, in the style game code expects.
//
// Positions are screen pixels with (0,0) at the bottom left, y up. Mouse buttons: 0 left,
// 1 right, 2 middle. "Down" and "Up" are true for exactly the frame of the change. On touch
// screens the first finger also acts as mouse button 0. Without an InputSystem (bare tests)
// everything reads as idle.
#include <string>

#include "engine/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class Input {
  public:
    static int touchCount();
    /// The touch at index 0..touchCount()-1 (in the order the fingers went down). Out of range:
    /// logged, and a default touch is returned.
    static Touch GetTouch(int index);
    static bool touchSupported();

    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec3 mousePosition();
    /// Wheel notches this frame (y positive: forward).
    static Vec2 mouseScrollDelta();
    /// "Mouse ScrollWheel": 0.1 per wheel notch this frame, positive forward.
    /// "Mouse X" / "Mouse Y": mouse movement this frame, 0.1 per pixel.
    /// Any other name is logged once and reads 0.
    static float GetAxis(const std::string& axisName);

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    /// By SDL key name ("Escape", "R"); unknown names are logged and read false.
    static bool GetKeyDown(const std::string& keyName);
    static bool GetKey(const std::string& keyName);
    static bool anyKey();
    static bool anyKeyDown();

    /// While an owner holds the input (a full-screen overlay), everything above reads as idle: no keys,
    /// buttons, touches, wheel or axes (the pointer position still follows). The owner reads the
    /// frame through InputSystem::current(); the UI event system works from the frame's events,
    /// so the owner's own controls still take taps. A release applies from the next frame, so the
    /// key that closed the owner does not also reach the scene under it.
    static void Grab(const void* owner);
    static void Ungrab(const void* owner);
    static bool grabbed();
};

}  // namespace engine

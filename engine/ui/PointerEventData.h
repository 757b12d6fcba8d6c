#pragma once
// What a pointer handler is told. Object pointers are valid during the call only.
#include "engine/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
    enum class InputButton { Left, Right, Middle };

    /// kMouseLeftPointer (-1), kMouseRightPointer, kMouseMiddlePointer, or a touch's fingerId.
    int pointerId = -1;
    InputButton button = InputButton::Left;
    /// Screen pixels, (0,0) at the bottom left.
    Vec2 position;
    /// Movement since the pointer's previous event.
    Vec2 delta;
    /// Where the pointer went down.
    Vec2 pressPosition;
    /// A drag began since the press (the pointer passed the drag threshold).
    bool dragging = false;
    /// A release over the pressed object will click it (no drag has begun).
    bool eligibleForClick = false;
    /// Presses on the same object within 0.3 s count up.
    int clickCount = 0;
    /// The object that took the press (handles pointer down, else click).
    GameObject* pointerPress = nullptr;
    /// The object the press landed on, handler or not.
    GameObject* rawPointerPress = nullptr;
    /// The object receiving drag events.
    GameObject* pointerDrag = nullptr;
    /// The object under the pointer (UI or, when no UI is hit, the world picker's).
    GameObject* pointerCurrentRaycast = nullptr;
    /// pointerCurrentRaycast is a UI element (not a world object).
    bool overUI = false;
};

}  // namespace engine

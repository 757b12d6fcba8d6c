#pragma once
// One input happening of a frame, after InputSystem has ordered and merged the raw events.
// The UI event system and the script recorder read these; Input reads the resulting state.
#include "engine/Math.h"

namespace engine {

/// Pointer ids: mouse buttons are negative, touches use their finger id (0, 1, ...).
constexpr int kMouseLeftPointer = -1;
constexpr int kMouseRightPointer = -2;
constexpr int kMouseMiddlePointer = -3;
/// The pointer id of mouse button 0..2.
constexpr int MousePointerId(int button) {
    return -1 - button;
}
constexpr bool IsMousePointer(int pointerId) {
    return pointerId < 0;
}
/// The mouse button (0 left, 1 right, 2 middle) of a mouse pointer id.
constexpr int MouseButtonOf(int pointerId) {
    return -1 - pointerId;
}

struct InputEvent {
    enum class Type {
        PointerDown,
        /// The pointer moved. For the mouse the id is kMouseLeftPointer and the move applies to
        /// every held button (the mouse has one position).
        PointerMove,
        PointerUp,
        /// A touch the system took away: like an up, but never a click.
        PointerCancel,
        Wheel,
        KeyDown,
        KeyUp,
    };
    Type type = Type::PointerMove;
    int pointerId = kMouseLeftPointer;
    /// Screen pixels, (0,0) at the bottom left, y up.
    Vec2 position;
    /// Wheel notches; positive y is away from the user (forward).
    Vec2 wheel;
    int key = 0;  // SDL key code
    long frame = 0;
};

}  // namespace engine

#pragma once
// One finger on the screen, as Input::GetTouch reports it for the current frame.
#include "engine/Math.h"

namespace engine {

enum class TouchPhase {
    Began,       // the finger touched the screen in this frame
    Moved,       // it moved in this frame
    Stationary,  // it is down and did not move in this frame
    Ended,       // it left the screen in this frame
    Canceled,    // the system took the touch away (the app went to the background)
};

struct Touch {
    /// Small number naming the finger for as long as it stays down (0 for the first finger,
    /// then the lowest number not in use), as on phones.
    int fingerId = 0;
    /// Screen pixels, (0,0) at the bottom left, y up.
    Vec2 position;
    /// Movement since the previous frame, in pixels (zero in the Began frame).
    Vec2 deltaPosition;
    /// Seconds since the touch was last sampled with a change.
    float deltaTime = 0;
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine

#pragma once
// One line of an input script, parsed (see InputScript.h for the text form).
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace engine {

/// A screen point (pixels, bottom-left origin) or a named object whose centre is used.
struct ScriptTarget {
    bool named = false;
    Vec2 point;
    std::string name;
};

struct ScriptCommand {
    enum class Kind { Tap, Drag, Press, Move, Release, Wheel, Key, Quit };

    Kind kind = Kind::Tap;
    /// Line in the source text (1-based); 0 for commands made in code.
    int line = 0;
    /// Frame of the first event (Time::frameCount numbering: the first frame is 1).
    long frame = 1;
    /// Mouse button pointer (kMouseLeftPointer, ...) or a finger number (0, 1, ...).
    int pointerId = kMouseLeftPointer;
    /// Tap, Press, Move, Release: one target. Drag: the start and the end of each segment.
    std::vector<ScriptTarget> points;
    /// Drag: frames of each segment (points.size() - 1 entries; 0 moves within the frame).
    std::vector<int> segmentFrames;
    /// Tap and Key: frames from the press to the release (0: the same frame).
    int holdFrames = 1;
    /// Wheel notches, positive forward.
    float wheel = 0;
    KeyCode key = KeyCode::None;

    /// The frame of the command's last event.
    long lastFrame() const;
};

}  // namespace engine

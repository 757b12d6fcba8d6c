#pragma once
// Records a session's input as an input script (see InputScript.h) that replays it: each
// press-to-release of a mouse button or finger becomes a tap or a drag through the positions it
// had at each frame (straight runs at an even speed become one segment), wheel turns and keys
// become "wheel" and "key" lines, all with their frames. Mouse movement without a button held is
// not recorded. A stroke still held when the recording ends is written as released on the last
// recorded frame.
//
// It reads the events the InputSystem applied each frame, so injected input (a script being
// played) is recorded too.
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/script/InputScript.h"

namespace engine {

class InputSystem;

class ScriptRecorder : public EngineSystem {
  public:
    /// path: where Save() writes ("" to keep it in memory only).
    explicit ScriptRecorder(InputSystem& input, std::string path = "");
    /// Saves when a path was given and nothing was saved since the last event.
    ~ScriptRecorder() override;

    void BeginFrame() override;
    /// Takes one frame's applied events (BeginFrame does this from the input system).
    void Record(const std::vector<InputEvent>& events, long frame);

    InputScript Script() const;
    std::string ToText() const;
    /// Writes the script to the path; false (logged) when it cannot be written.
    bool Save();

  private:
    struct Sample {
        long frame;
        Vec2 position;
    };
    struct Stroke {
        int pointerId;
        std::vector<Sample> samples;  // the press, then each frame's position after a move
        long endFrame = -1;           // release frame; -1 while held
        int order;
    };
    struct Held {
        long frame;
        int order;
    };
    static ScriptCommand StrokeCommand(const Stroke& s, long lastFrame);

    InputSystem& input_;
    std::string path_;
    Vec2 screenSize_;
    std::vector<Stroke> strokes_;
    std::map<int, size_t> open_;  // pointer id -> index in strokes_
    std::vector<ScriptCommand> others_;
    std::vector<int> othersOrder_;
    std::map<int, Held> keysHeld_;
    int nextOrder_ = 0;
    long lastFrame_ = 0;
    bool dirty_ = false;
};

}  // namespace engine

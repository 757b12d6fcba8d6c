#pragma once
// Plays an input script: injects its events into the InputSystem at their exact frames, through
// the same path as real input. It feeds the input system just before each frame's input is
// applied, so it works the same for windowed and headless loops and for frames stepped by tests.
//
// Within one frame, events are injected in the order of their commands in the script.
// Named targets are looked up on the frame their command starts; one that is not there is
// logged with the script line and the command is skipped. A command whose frame has already
// passed when the player starts runs at once (logged), keeping its own timing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/script/InputScript.h"

namespace engine {

class InputSystem;

class ScriptPlayer : public EngineSystem {
  public:
    ScriptPlayer(InputSystem& input, InputScript script, std::string sourceName = "input script");
    ~ScriptPlayer() override;

    /// Nothing is left to inject.
    bool finished() const { return schedule_.empty(); }
    double SecondsUntilChange() const override { return finished() ? 1e300 : 0; }
    const InputScript& script() const { return script_; }

  private:
    void Feed(long frame);
    /// Runs a command whose first event is on frame (its own, or now when that has passed).
    void Start(const ScriptCommand& cmd, int index, long frame);
    bool Resolve(const ScriptTarget& t, const ScriptCommand& cmd, Vec2& out) const;
    void At(long frame, int index, std::function<void(long)> fn);

    /// Where a drag being played has got to.
    struct DragCursor {
        std::vector<Vec2> points;
        std::vector<int> segmentFrames;
        int pointerId = 0;
        size_t segment = 0;  // the segment being played
        long frame = 0;      // the frame its first step counts from
        int step = 0;        // steps of it already injected
    };
    /// Injects the drag's events due by `now`, then schedules itself for the next one.
    void StepDrag(const std::shared_ptr<DragCursor>& drag, int index, long now);

    InputSystem& input_;
    InputScript script_;
    std::string sourceName_;
    // By frame, then by command: within a frame, events go in the order of their commands.
    std::multimap<std::pair<long, int>, std::function<void(long frame)>> schedule_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int feederId_ = 0;
};

}  // namespace engine

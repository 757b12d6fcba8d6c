#pragma once
// Turns SDL events (and injected ones) into the per-frame input state that Input reports and
// the ordered events of the frame that the UI event system and the script recorder read.
//
// Path of every input: an SDL event is translated into a raw event in screen pixels
// (bottom-left origin) and queued; an injected press/move/release/wheel/key is queued the same
// way. At the start of each frame (CommitFrame, idempotent per frame) the queue is applied:
// button and key edges hold for exactly that frame, touches get their phases, consecutive moves
// of one pointer merge into one.
//
// Touches: a finger that goes down and up within one frame reports Began in that frame and
// Ended in the next (its later raw events wait one frame), so no phase is ever skipped.
// Mouse: SDL's touch-synthesised mouse events are ignored; instead the first finger drives
// mouse button 0 here, for real and injected touches alike. While a real mouse button is held
// the mouse is captured, so a drag that leaves the window keeps tracking until its release.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

/// Text entry of a frame, for the focused text field: typed text (after the system's input
/// method), the input method's unfinished composition, and editing keys (with their repeats).
struct TextInputEvent {
    enum class Kind { Text, Composition, Key };
    Kind kind = Kind::Text;
    std::string text;   // Text: what was typed; Composition: the text being composed ("" ends it)
    int key = 0;        // Key: SDL key code (backspace, delete, arrows, home, end, return, v)
    bool ctrl = false;  // Key: Ctrl (or Cmd) held
};

class InputSystem : public EngineSystem {
  public:
    InputSystem();
    ~InputSystem() override;

    /// The engine's input system, or nullptr when none was added.
    static InputSystem* current();

    void OnEvent(const PlatformEvent& event) override;
    void BeginFrame() override;

    /// Applies the queued events for the current frame (Time::frameCount()). Only the first
    /// call of a frame does anything, so any system may call it before reading the frame.
    void CommitFrame();
    /// The ordered events applied in the current frame.
    const std::vector<InputEvent>& frameEvents() const { return frameEvents_; }

    /// Called with the frame number just before a frame's events are applied: input scripts
    /// inject their events here, so they land in exactly that frame. Returns an id.
    int AddFeeder(std::function<void(long frame)> feeder);
    void RemoveFeeder(int id);

    // Injection, in screen pixels with (0,0) at the bottom left. pointerId < 0 is a mouse
    // button (kMouseLeftPointer, ...), pointerId >= 0 a finger of an injected touch device.
    void InjectPress(Vec2 position, int pointerId = kMouseLeftPointer);
    void InjectMove(Vec2 position, int pointerId = kMouseLeftPointer);
    void InjectRelease(Vec2 position, int pointerId = kMouseLeftPointer);
    /// A touch taken away by the system (mouse pointers: same as a release).
    void InjectCancel(Vec2 position, int pointerId);
    /// Wheel notches; positive is forward (away from the user).
    void InjectWheel(float notches, float horizontalNotches = 0);
    void InjectKey(KeyCode key, bool down);
    /// Text typed on a keyboard (arrives as a Text event of the next frame).
    void InjectText(const std::string& text);
    /// An editing key for the focused text field (SDL key code).
    void InjectEditKey(int sdlKey, bool ctrl = false);

    /// Text entry applied in the current frame, in order.
    const std::vector<TextInputEvent>& textInput() const { return textInput_; }

    // State of the current frame (Input reads these).
    bool mouseButton(int button) const;
    bool mouseButtonDown(int button) const;
    bool mouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 mouseDelta() const { return mousePosition_ - mousePositionAtFrameStart_; }
    Vec2 wheelDelta() const { return wheel_; }
    /// True once any mouse event (real or injected) has been seen.
    bool mouseSeen() const { return mouseSeen_; }
    const std::vector<Touch>& touches() const { return touchesOut_; }
    bool key(int sdlKey) const;
    bool keyDown(int sdlKey) const;
    bool keyUp(int sdlKey) const;
    bool anyKey() const { return !keysHeld_.empty(); }
    bool anyKeyDown() const { return !keysDown_.empty(); }

    /// Every frame while a button, key or finger is held or input waits to be committed.
    double SecondsUntilChange() const override;
    /// A touch screen is present, or touches have been seen; SetTouchSupported overrides.
    bool touchSupported() const;
    void SetTouchSupported(std::optional<bool> value) { touchOverride_ = value; }

  private:
    struct Raw {
        enum class Kind {
            MouseMove,
            MouseDown,
            MouseUp,
            FingerDown,
            FingerMove,
            FingerUp,
            FingerCancel,
            Wheel,
            KeyDown,
            KeyUp
        };
        Kind kind;
        int button = 0;
        std::int64_t device = 0, finger = 0;
        Vec2 position;
        Vec2 wheel;
        int key = 0;
        bool real = false;  // came from SDL (mouse capture applies)
    };
    struct ActiveTouch {
        std::int64_t device, finger;
        Touch touch;
        double lastChange = 0;
        bool changedPhaseThisFrame = false;
        bool removeNextFrame = false;
        bool primary = false;  // drives mouse button 0
    };

    void Queue(const Raw& raw);
    void Apply(const Raw& raw, std::vector<Raw>& deferred);
    void ApplyMouseMove(Vec2 position);
    ActiveTouch* FindTouch(std::int64_t device, std::int64_t finger);
    int FreeFingerId() const;
    void Emit(InputEvent::Type type, int pointerId, Vec2 position);
    Vec2 WindowToScreen(Uint32 windowId, float x, float y) const;
    void SetCapture(bool on);

    std::vector<Raw> pending_;
    std::vector<InputEvent> frameEvents_;
    long committedFrame_ = -1;
    struct Feeder {
        int id;
        std::function<void(long)> fn;
    };
    std::vector<Feeder> feeders_;
    int nextFeederId_ = 1;

    bool buttons_[3] = {false, false, false};
    bool buttonsDown_[3] = {false, false, false};
    bool buttonsUp_[3] = {false, false, false};
    bool simulatedLeft_ = false;  // button 0 is held by the primary finger
    Vec2 mousePosition_, mousePositionAtFrameStart_;
    Vec2 wheel_;
    bool mouseSeen_ = false;
    bool captured_ = false;

    std::vector<ActiveTouch> active_;
    std::vector<Touch> touchesOut_;
    bool touchSeen_ = false;
    std::optional<bool> touchOverride_;

    std::vector<int> keysHeld_, keysDown_, keysUp_;
    std::vector<TextInputEvent> pendingText_, textInput_;
};

}  // namespace engine

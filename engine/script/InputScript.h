#pragma once
// Input scripts: text that replays touches, mouse, wheel and keys at exact frames.
//
// One command a line; '#' starts a comment; blank lines are ignored. Coordinates are screen
// pixels with (0,0) at the BOTTOM LEFT and y up, as Input.mousePosition reports them.
//
//   screen 540x960                 the size the coordinates were written for; on another
//                                  screen size points are scaled to it (names are not)
//   @120 drag 270,700 -> 270,900 frames 20
//                                  press at the first point on frame 120, move along each
//                                  segment in equal steps (one per frame), release at the last
//                                  point on the segment's last frame (frame 140)
//   drag 100,100 -> 200,100 frames 5 -> 200,100 frames 10
//                                  segments chain; a segment to the same point holds still
//   @300 tap "Panel/NextButton"    press on frame 300, release on 301; a name is an active
//                                  object (GameObject::Find path): a UI element's rectangle
//                                  centre, else its position through the main camera
//   tap 270,480 frames 5           release 5 frames after the press (frames 0: same frame)
//   press X,Y / move X,Y / release X,Y     single pointer events
//   wheel 1                        wheel notches (negative: backwards)
//   key Escape                     key down, and up one frame later ("frames N" to hold); a
//                                  name with blanks or '#' is quoted ("Left Shift", "#"), and
//                                  "key code N" gives a key by its number
//   wait 30 / wait 2.5s            the next command starts 30 frames (2.5 s at 60 fps) later
//   quit                           ends the run
//
// Pointer: commands act on the left mouse button unless prefixed by "touch N" (finger N of an
// injected touch screen; fingers get engine fingerIds in the order they go down, as on phones)
// or "button N" (mouse button 0 left, 1 right, 2 middle): "@50 touch 1 drag ...".
//
// Frames: "@N" gives a command's first frame. Without it a command starts the frame after the
// previous command's last event (or after a wait); the first starts on frame 1. Commands with
// "@" may overlap (two fingers). A line that cannot be read is logged with its line number and
// skipped; the rest of the script still runs. No command may end after frame kMaxFrame (about 190
// days at 60 fps), which keeps every frame count and sum far inside the integer range.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/script/ScriptCommand.h"

namespace engine {

class InputScript {
  public:
    /// Frames a "wait Ns" second stands for.
    static constexpr int kFramesPerSecond = 60;
    /// The last frame a command may reach; counts and frame numbers beyond it are refused.
    static constexpr long kMaxFrame = 1000000000;
    /// The largest side a "screen WxH" line may give.
    static constexpr long kMaxScreenSide = 100000;

    std::vector<ScriptCommand> commands;
    /// From a "screen WxH" line; zero when the script has none.
    Vec2 screenSize;
    /// Lines that were logged and skipped.
    int errorCount = 0;

    /// sourceName names the script in log lines.
    static InputScript Parse(const std::string& text, const std::string& sourceName = "input script");
    /// A script file longer than this is not read.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    /// Reads and parses a file; nothing (logged, `why` says why) when it cannot be read: missing,
    /// not a regular file, longer than kMaxFileBytes.
    static std::optional<InputScript> Load(const std::string& path, std::string* why = nullptr);

    /// The text form, every command with its "@frame"; Parse reads it back to the same commands.
    std::string ToText() const;
};

}  // namespace engine

// Input scripts: reading them, playing them at exact frames, and recording a session that
// replays to the same input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/script/InputScript.h"
#include "engine/script/ScriptPlayer.h"
#include "engine/script/ScriptRecorder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace engine;
using Kind = ScriptCommand::Kind;

namespace {

/// One applied input event as the frame saw it.
struct Seen {
    // The number stored in the event itself, not a count kept by the test.
    long frame;
    InputEvent::Type type;
    int pointer;
    Vec2 position;
    // Vertical wheel movement alone; the horizontal part is not kept.
    float wheel;
    int key;
};

// Used in failure messages. The type is printed as its enum number, and wheel and key are left
// out.
std::string Describe(const Seen& s) {
    return "@" + std::to_string(s.frame) + " type " + std::to_string(static_cast<int>(s.type)) + " pointer " +
           std::to_string(s.pointer) + " at " + std::to_string(s.position.x) + "," +
           std::to_string(s.position.y);
}

/// Runs frames and keeps every applied event.
struct Session {
    Session() {
        Screen::SetSize(540, 960);
        // The engine owns the system, so this pointer is valid for as long as the engine member
        // lives.
        input = engine.AddSystem(std::make_unique<InputSystem>());
    }
    void Frame() {
        // A fixed step of a sixtieth of a second makes frame numbers repeatable from run to run.
        engine.Frame(1.f / 60.f);
        // The events are collected after each single frame, so running many frames in a row loses
        // none. The braces fill Seen in the order its fields are declared.
        for (const InputEvent& e : input->frameEvents())
            seen.push_back({e.frame, e.type, e.pointerId, e.position, e.wheel.y, e.key});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    Engine engine;
    InputSystem* input;
    std::vector<Seen> seen;
};

TEST(InputScriptParse, ReadsCommandsAndTheirFrames) {
    testsupport::LogCapture log;
    // A line without @ starts on the frame after the last one of the command before it. The drag
    // covers 120 to 140, so the tap gets 141 and, held for one frame by default, ends at 142.
    // Waiting 30 moves the key from 143 to 173. It ends at 174, and 0.5 s is 30 frames more, so
    // the touch falls on 175 + 30 = 205.
    InputScript s = InputScript::Parse(
        "# a comment\n"
        "screen 540x960\n"
        "\n"
        "@120 drag 270,700 -> 270,900 frames 20   # trailing comment\n"
        "tap 10,20\n"
        "wait 30\n"
        "key Escape\n"
        "wait 0.5s\n"
        "touch 1 tap \"Panel/Next Button\" frames 0\n"
        "button 1 press 5, 6\n"
        "drag 0,0 -> 10,0 frames 0 -> 10,0 frames 5\n"
        "wheel -2\n"
        "@1000 quit\n");
    EXPECT_EQ(s.errorCount, 0);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(s.screenSize, (Vec2{540, 960}));
    struct Want {
        Kind kind;
        // A drag's last frame is its first plus the frames of all its segments: 207 + 0 + 5 = 212.
        long frame, last;
        int pointer;
    };
    const std::vector<Want> want = {
        {Kind::Drag, 120, 140, kMouseLeftPointer},   {Kind::Tap, 141, 142, kMouseLeftPointer},
        {Kind::Key, 173, 174, kMouseLeftPointer},    {Kind::Tap, 205, 205, 1},
        {Kind::Press, 206, 206, kMouseRightPointer}, {Kind::Drag, 207, 212, kMouseLeftPointer},
        {Kind::Wheel, 213, 213, kMouseLeftPointer},  {Kind::Quit, 1000, 1000, kMouseLeftPointer},
    };
    // An assert, because the loop below indexes both lists.
    ASSERT_EQ(s.commands.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const ScriptCommand& c = s.commands[i];
        EXPECT_EQ(c.kind, want[i].kind) << "command " << i;
        EXPECT_EQ(c.frame, want[i].frame) << "command " << i;
        EXPECT_EQ(c.lastFrame(), want[i].last) << "command " << i;
        EXPECT_EQ(c.pointerId, want[i].pointer) << "command " << i;
    }
    EXPECT_EQ(s.commands[0].points[1].point, (Vec2{270, 900}));
    // A drag has one more point than it has segments: points[0] is the press, and segmentFrames[0]
    // is the time taken to reach points[1].
    EXPECT_EQ(s.commands[0].segmentFrames, (std::vector<int>{20}));
    // A quoted target stays a name after parsing. No scene is needed until the script is played.
    EXPECT_TRUE(s.commands[3].points[0].named);
    EXPECT_EQ(s.commands[3].points[0].name, "Panel/Next Button");
    EXPECT_EQ(s.commands[4].points[0].point, (Vec2{5, 6}));
    EXPECT_EQ(s.commands[2].key, KeyCode::Escape);
    EXPECT_FLOAT_EQ(s.commands[6].wheel, -2);

    // The text form reads back to the same commands.
    InputScript again = InputScript::Parse(s.ToText());
    EXPECT_EQ(again.errorCount, 0);
    // Comparing the two texts also covers fields that are not checked one by one.
    EXPECT_EQ(again.ToText(), s.ToText());
    ASSERT_EQ(again.commands.size(), s.commands.size());
    for (size_t i = 0; i < s.commands.size(); ++i) EXPECT_EQ(again.commands[i].frame, s.commands[i].frame);
}

TEST(InputScriptParse, BadLinesAreLoggedWithTheirNumberAndSkipped) {
    // Each pair is a script line and a part of the message it must cause. Some numbers would look
    // harmless once narrowed: 4294967297 is 2^32 + 1 and would become 1 in 32 bits. Others are
    // fine alone but not in sum: 999999999 + 5, or two segments of 600000000, end beyond the last
    // frame a script may use.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"dragg 1,2 -> 3,4 frames 2", "unknown command 'dragg'"},
        {"@x tap 1,2", "is not a frame"},
        {"@0 tap 1,2", "is not a frame"},
        {"tap 1;2", "is not a point"},
        {"drag 1,2 -> 3,4", "needs 'frames N'"},
        {"drag 1,2", "needs '-> x,y frames N'"},
        {"drag 1,2 -> 3,4 frames -1", "whole number of frames"},
        {"key Escap", "unknown key 'Escap'"},
        {"wait soon", "'wait' needs frames"},
        {"tap \"Panel", "unclosed quote"},
        {"touch 12 tap 1,2", "finger number"},
        {"button 3 tap 1,2", "mouse button"},
        {"tap 1,2 now", "unexpected 'now'"},
        {"wheel", "number of notches"},
        {"screen 5x", "size WxH"},
        // Numbers that used to overflow or be narrowed.
        {"@9223372036854775807 tap 1,1", "is not a frame"},
        {"@999999999 tap 1,1 frames 5", "ends after frame"},
        {"wait 8771416677777777777", "'wait' needs frames"},
        {"wait 1e30s", "'wait' needs frames"},
        {"tap 1,1 frames 4294967297", "whole number of frames"},
        {"drag 1,1 -> 2,2 frames 600000000 -> 3,3 frames 600000000", "ends after frame"},
        {"screen 99999999999x960", "size WxH"},
    };
    for (const auto& [line, reason] : bad) {
        // A new capture for each line, so the counts below belong to that line alone.
        testsupport::LogCapture log;
        InputScript s = InputScript::Parse("tap 1,1\n" + line + "\ntap 2,2\n", "test.script");
        EXPECT_EQ(s.errorCount, 1) << line;
        ASSERT_EQ(s.commands.size(), 2u) << line;  // the good lines around it still count
        EXPECT_EQ(s.commands[1].points[0].point, (Vec2{2, 2})) << line;
        ASSERT_EQ(log.lines.size(), 1u) << line;
        EXPECT_NE(log.lines[0].find("test.script line 2: "), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(reason), std::string::npos) << log.lines[0];
        EXPECT_EQ(log.levels[0], LogLevel::Error);
    }
}

TEST(InputScriptParse, KeyNamesWithBlanksOrHashesReplay) {
    // Recorded scripts wrote `key Left Shift` and `key #`, which did not read back.
    for (const char* name : {"Left Shift", "#", "Keypad 1", "\"", ",", "Escape", "A", "@", "Unknown"}) {
        KeyCode key = static_cast<KeyCode>(0x40000999);  // "Unknown": a key with no name at all
        if (std::string(name) != "Unknown") {
            ASSERT_TRUE(KeyCodeFromName(name, key)) << name;
        }
        // The command is built by hand, so that the text under test comes from ToText and not from
        // a line someone wrote.
        InputScript s;
        ScriptCommand c;
        c.kind = Kind::Key;
        c.key = key;
        c.frame = 5;
        c.holdFrames = 3;
        s.commands.push_back(c);
        testsupport::LogCapture log;
        InputScript back = InputScript::Parse(s.ToText());
        EXPECT_EQ(back.errorCount, 0) << s.ToText();
        ASSERT_EQ(back.commands.size(), 1u) << s.ToText();
        // The key without a name has to survive too, so its text must carry the value itself.
        EXPECT_EQ(back.commands[0].key, key) << s.ToText();
        EXPECT_EQ(back.commands[0].holdFrames, 3) << s.ToText();
        EXPECT_EQ(back.ToText(), s.ToText());
    }
}

TEST(InputScriptParse, TheTextOfHugeNumbersReadsBack) {
    // These values lie close to the limits: a float ends near 3.4e38, and with "frames 0" the tap
    // also ends on frame 1000000000, which is still accepted.
    InputScript s =
        InputScript::Parse("screen 100000x100000\nwheel 1e38\n@1000000000 tap 3e38,-3e38 frames 0\n");
    ASSERT_EQ(s.errorCount, 0);
    InputScript back = InputScript::Parse(s.ToText());
    EXPECT_EQ(back.errorCount, 0) << s.ToText();
    EXPECT_EQ(back.ToText(), s.ToText());
    ASSERT_EQ(back.commands.size(), 2u);
    // Compared exactly, so the text must hold enough digits to give back the same float.
    EXPECT_EQ(back.commands[1].points[0].point.x, 3e38f);
}

TEST(InputScriptLoad, MissingFileIsLogged) {
    testsupport::LogCapture log;
    // Load returns an empty optional for a file it cannot read and logs the reason.
    EXPECT_FALSE(InputScript::Load("/nonexistent/dir/x.script").has_value());
    EXPECT_TRUE(log.Contains("cannot be read"));
}

TEST(ScriptPlayer, InjectsADragAtItsExactFrames) {
    Session s;
    // 100 pixels in 4 frames are 25 a frame. The press falls on frame 3, the moves on 4 to 7, and
    // the release shares frame 7 with the last move.
    s.engine.AddSystem(std::make_unique<ScriptPlayer>(
        *s.input, InputScript::Parse("@3 drag 100,100 -> 100,200 frames 4\n")));
    // Frames count from 1, so this runs one frame past the release and would show a stray event
    // after it.
    s.Frames(8);
    using T = InputEvent::Type;
    std::vector<std::tuple<long, T, float>> got;
    // The x coordinate stays at 100 during the whole drag, so y is enough.
    for (const Seen& e : s.seen) got.emplace_back(e.frame, e.type, e.position.y);
    // The mouse first moves to where it is pressed.
    EXPECT_EQ(got, (std::vector<std::tuple<long, T, float>>{{3, T::PointerMove, 100},
                                                            {3, T::PointerDown, 100},
                                                            {4, T::PointerMove, 125},
                                                            {5, T::PointerMove, 150},
                                                            {6, T::PointerMove, 175},
                                                            {7, T::PointerMove, 200},
                                                            {7, T::PointerUp, 200}}));
    EXPECT_TRUE(s.engine.GetSystem<ScriptPlayer>()->finished());
}

TEST(ScriptPlayer, ALongDragHoldsOneEventAtATimeAndKeepsItsFrames) {
    // Every move of a drag used to be scheduled when it began: two billion frames took 3.8 GB.
    Session s;
    // The mouse drag has segments of zero frames at both ends. The first jump, to 30, happens on
    // the frame of the press. The last one happens on frame 4, where the pointer goes straight to
    // 20 and the point at 10 is never seen. The finger covers 900000 pixels in 900000000 frames,
    // 0.001 a frame, and keeps running beside it.
    auto* player = s.engine.AddSystem(std::make_unique<ScriptPlayer>(
        *s.input, InputScript::Parse("@2 drag 100,0 -> 30,0 frames 0 -> 10,0 frames 2 -> 20,0 frames 0\n"
                                     "@3 touch 1 drag 0,0 -> 0,900000 frames 900000000\n")));
    s.Frames(6);
    using T = InputEvent::Type;
    std::vector<std::tuple<long, T, int>> got;
    std::vector<float> where;
    for (const Seen& e : s.seen) {
        // The mouse moves along y = 0 and the finger along x = 0, so the sum of both coordinates
        // is the position on the path. The finger is called 1 in the script but arrives as pointer
        // 0.
        got.emplace_back(e.frame, e.type, e.pointer);
        where.push_back(e.position.x + e.position.y);
    }
    const int mouse = kMouseLeftPointer;
    EXPECT_EQ(got,
              (std::vector<std::tuple<long, T, int>>{{2, T::PointerMove, mouse},  // to the press
                                                     {2, T::PointerDown, mouse},
                                                     {2, T::PointerMove, mouse},  // zero frames: same frame
                                                     {3, T::PointerMove, mouse},
                                                     {3, T::PointerDown, 0},
                                                     {4, T::PointerMove, mouse},
                                                     {4, T::PointerUp, mouse},
                                                     {4, T::PointerMove, 0},
                                                     {5, T::PointerMove, 0},
                                                     {6, T::PointerMove, 0}}));
    const std::vector<float> expected = {100, 100, 30, 20, 0, 20, 20, 0.001f, 0.002f, 0.003f};
    ASSERT_EQ(where.size(), expected.size());
    // The tolerance is a hundredth of the finger's step, small enough to notice a move that is one
    // frame off.
    for (size_t i = 0; i < where.size(); ++i) EXPECT_NEAR(where[i], expected[i], 1e-5) << i;
    // The mouse is done, but the finger's drag has hundreds of millions of frames left.
    EXPECT_FALSE(player->finished());
}

TEST(ScriptPlayer, TapsNamedObjectsAndScalesPointsToTheScreen) {
    Session s;
    RectTransform* c = RectTransform::Create("Canvas");
    c->gameObject()->AddComponent<Canvas>();
    RectTransform* next =
        RectTransform::Create("NextButton", RectTransform::Create("Panel", c->transform())->transform());
    // Half of (200, -400) is (100, -200). Added to the screen's centre at (270, 480), this gives
    // the (370, 280) expected below.
    next->SetAnchoredPosition({200, -400});  // canvas units: half a pixel each at 540 x 960
    testsupport::LogCapture log;
    // The script was written for a screen twice as large in both directions, so its point
    // 1000,1000 lands on 500,500. A named target takes its place from the live layout instead.
    s.engine.AddSystem(std::make_unique<ScriptPlayer>(*s.input,
                                                      InputScript::Parse("screen 1080x1920\n"
                                                                         "@2 tap \"Panel/NextButton\"\n"
                                                                         "@4 tap \"Panel/Missing\"\n"
                                                                         "@6 touch 0 tap 1000,1000\n"),
                                                      "t.script"));
    s.Frames(8);
    // The mouse moves to its target before it presses. Without the moves, a down and an up remain
    // for each of the two taps that find their target.
    std::erase_if(s.seen, [](const Seen& e) { return e.type == InputEvent::Type::PointerMove; });
    ASSERT_EQ(s.seen.size(), 4u);
    EXPECT_EQ(s.seen[0].frame, 2);
    EXPECT_EQ(s.seen[0].position, (Vec2{370, 280}));
    EXPECT_EQ(s.seen[1].type, InputEvent::Type::PointerUp);
    EXPECT_EQ(s.seen[1].frame, 3);
    // A missing target is reported with its script line when its frame comes. It injects nothing,
    // and the tap on frame 6 still plays.
    EXPECT_TRUE(log.Contains("t.script line 3: no active object \"Panel/Missing\""));
    EXPECT_EQ(s.seen[2].frame, 6);
    EXPECT_EQ(s.seen[2].pointer, 0);
    EXPECT_EQ(s.seen[2].position, (Vec2{500, 500}));
}

TEST(ScriptRecorder, StraightEvenDragRecordsAsOneSegment) {
    Session s;
    auto* rec = s.engine.AddSystem(std::make_unique<ScriptRecorder>(*s.input));
    s.Frames(4);
    s.input->InjectPress({100, 100});
    // Injected input is applied by the next Frame. The press lands on frame 5, the move to 110 on
    // frame 6, and the move to 300 on frame 25 together with the release: 20 frames of 10 pixels
    // each.
    for (int i = 1; i <= 20; ++i) {
        s.Frame();
        s.input->InjectMove({100.f + 10.f * i, 100});
    }
    s.input->InjectRelease({300, 100});
    s.Frame();
    std::string text = rec->ToText();
    // The line breaks on both sides make sure that this is the whole line, with no further segment
    // behind it.
    EXPECT_NE(text.find("\n@5 drag 100,100 -> 300,100 frames 20\n"), std::string::npos) << text;
}

TEST(ScriptRecorder, RecordedSessionReplaysToTheSameInput) {
    testsupport::TempDir dir;
    std::string path = dir.file("session.script");
    std::vector<Seen> original;
    {
        Session s;
        s.engine.AddSystem(std::make_unique<ScriptRecorder>(*s.input, path));
        InputSystem* in = s.input;
        s.Frames(2);
        // A curved mouse drag with a pause, released one frame after its last move.
        in->InjectPress({100, 100});
        s.Frame();
        const Vec2 path1[] = {{103, 104}, {110.5f, 111.25f}, {110.5f, 111.25f}, {121.333f, 119},
                              {133, 120}, {145, 121},        {157, 122}};
        // The repeated point in the list makes the pointer rest for a frame in the middle of the
        // curve.
        for (Vec2 p : path1) {
            in->InjectMove(p);
            s.Frame();
        }
        // Nothing is injected for three frames, so the recording must keep the button held in
        // place until the release.
        s.Frames(3);
        in->InjectRelease({157, 122});
        s.Frame();
        // A tap within one frame, a two-frame tap, a right-button drag.
        in->InjectPress({400, 500});
        in->InjectRelease({400, 500});
        s.Frame();
        in->InjectPress({10, 20});
        s.Frames(2);
        in->InjectRelease({10, 20});
        // The right button goes down on the very frame the left one comes up, so one command
        // begins where another ends.
        in->InjectPress({50, 50}, kMouseRightPointer);
        s.Frame();
        in->InjectMove({60, 40});
        s.Frame();
        in->InjectRelease({60, 40}, kMouseRightPointer);
        // Two fingers at once (a pinch), wheel and keys.
        in->InjectPress({200, 400}, 0);
        in->InjectPress({300, 400}, 1);
        in->InjectWheel(2);
        // Escape stays down during the whole pinch, so the recording has to hold a key and two
        // fingers that overlap in time.
        in->InjectKey(KeyCode::Escape, true);
        s.Frame();
        for (int i = 1; i <= 5; ++i) {
            in->InjectMove({200.f - 8 * i, 400}, 0);
            // The fingers part by 8 pixels a frame each and end at x = 160 and x = 340.
            in->InjectMove({300.f + 8 * i, 400}, 1);
            s.Frame();
        }
        in->InjectKey(KeyCode::Escape, false);
        in->InjectRelease({260, 400}, 0);  // lifts where it is not: moves there first
        in->InjectRelease({340, 400}, 1);
        in->InjectWheel(-1);
        s.Frames(2);
        // Down and up within one frame: a key press held for zero frames.
        in->InjectKey(KeyCode::R, true);
        in->InjectKey(KeyCode::R, false);
        s.Frames(3);
        // Copied out here because the session, and its list with it, ends with this block.
        original = s.seen;
    }  // the recorder saves when the engine goes
    std::string text;
    ASSERT_TRUE(ReadFile(path, text));
    InputScript script = InputScript::Parse(text, "recording");
    EXPECT_EQ(script.errorCount, 0) << text;

    Session replay;
    replay.engine.AddSystem(std::make_unique<ScriptPlayer>(*replay.input, script));
    // Two frames beyond the last recorded event, so that surplus events of the replay show up in
    // the size check.
    replay.Frames(static_cast<int>(original.back().frame) + 2);
    // Pointer events must match in order; keys and the wheel do not interact with them, so
    // their place among a frame's pointer events is free.
    auto split = [](std::vector<Seen> v) {
        // The partition is stable, so the pointer events come first and both groups keep their own
        // order.
        std::stable_partition(v.begin(), v.end(), [](const Seen& e) {
            return e.type != InputEvent::Type::Wheel && e.type != InputEvent::Type::KeyDown &&
                   e.type != InputEvent::Type::KeyUp;
        });
        return v;
    };
    std::vector<Seen> want = split(original), got = split(replay.seen);
    ASSERT_EQ(got.size(), want.size()) << text;
    for (size_t i = 0; i < want.size(); ++i) {
        const Seen& a = want[i];
        const Seen& b = got[i];
        std::string where =
            "event " + std::to_string(i) + ": " + Describe(a) + " vs " + Describe(b) + "\n" + text;
        EXPECT_EQ(a.frame, b.frame) << where;
        EXPECT_EQ(a.type, b.type) << where;
        EXPECT_EQ(a.pointer, b.pointer) << where;
        bool keyOrWheel = a.type == InputEvent::Type::Wheel || a.type == InputEvent::Type::KeyDown ||
                          a.type == InputEvent::Type::KeyUp;
        if (!keyOrWheel) {  // only pointer events have a position of their own
            // Positions have gone through text and are worked out again along drag segments, so
            // they are compared to a hundredth of a pixel. Frames, types, pointers and keys must
            // match exactly.
            EXPECT_NEAR(a.position.x, b.position.x, 0.01f) << where;
            EXPECT_NEAR(a.position.y, b.position.y, 0.01f) << where;
        }
        EXPECT_FLOAT_EQ(a.wheel, b.wheel) << where;
        EXPECT_EQ(a.key, b.key) << where;
    }
}

}  // namespace

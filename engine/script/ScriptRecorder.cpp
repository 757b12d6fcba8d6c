/*
 * Collects each frame's input events and turns them into a script that replays them. BeginFrame
 * commits the input and hands the events to Record, which builds strokes, wheel commands and key
 * holds; open_ and keysHeld_ track what is still down. Script turns all of this into sorted
 * commands, with StrokeCommand reducing a stroke to a tap or a chain of drag segments, and Save
 * writes the text form. Numbers from nextOrder_ settle the order of commands that start on the
 * same frame.
 */
#include "engine/script/ScriptRecorder.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "engine/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"

namespace engine {

namespace {
// Printed coordinates keep two decimals; straighter than this counts as one segment.
constexpr float kTolerance = 0.01f;

struct Check {
    long t;  // frames after the segment's start
    Vec2 p;
};

struct Segment {
    Vec2 from, to;
    long frames = 0;
    std::vector<Check> checks;  // recorded positions inside the segment, end included

    // Tells whether one even-speed move to end over total frames still passes through both the old
    // and the new positions. The old ones are tested again because a new end changes the speed:
    // after 0 to 10 in one frame, going on to 20 in the next fits, but going on to 30 would put
    // frame 1 at 15. total must be above zero.
    bool Fits(Vec2 end, long total, const std::vector<Check>& extra) const {
        auto ok = [&](const Check& c) {
            Vec2 want = Vec2::Lerp(from, end, static_cast<float>(c.t) / static_cast<float>(total));
            return std::abs(want.x - c.p.x) <= kTolerance && std::abs(want.y - c.p.y) <= kTolerance;
        };
        return std::all_of(checks.begin(), checks.end(), ok) && std::all_of(extra.begin(), extra.end(), ok);
    }
};
}  // namespace

ScriptRecorder::ScriptRecorder(InputSystem& input, std::string path) : input_(input), path_(std::move(path)) {
    screenSize_ = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

ScriptRecorder::~ScriptRecorder() {
    if (dirty_ && !path_.empty()) Save();
}

void ScriptRecorder::BeginFrame() {
    input_.CommitFrame();
    Record(input_.frameEvents(), Time::frameCount());
}

void ScriptRecorder::Record(const std::vector<InputEvent>& events, long frame) {
    lastFrame_ = std::max(lastFrame_, frame);
    for (const InputEvent& e : events) {
        dirty_ = true;
        switch (e.type) {
            case InputEvent::Type::PointerDown: {
                // A second press of a pointer that is still down ends its earlier stroke on this
                // frame.
                if (auto it = open_.find(e.pointerId); it != open_.end()) {
                    strokes_[it->second].endFrame = frame;
                    open_.erase(it);
                }
                strokes_.push_back({e.pointerId, {{frame, e.position}}, -1, nextOrder_++});
                open_[e.pointerId] = strokes_.size() - 1;
                break;
            }
            case InputEvent::Type::PointerMove:
                for (auto& [id, index] : open_) {
                    // The mouse has one position for all its buttons.
                    bool applies = IsMousePointer(e.pointerId) ? IsMousePointer(id) : id == e.pointerId;
                    if (!applies) continue;
                    auto& samples = strokes_[index].samples;
                    // Later moves in a frame replace the earlier one, but the press sample is
                    // kept, so a move on the press frame becomes a second sample with a gap of 0.
                    if (samples.size() > 1 && samples.back().frame == frame)
                        samples.back().position = e.position;
                    else
                        samples.push_back({frame, e.position});
                }
                break;
            case InputEvent::Type::PointerUp:
            case InputEvent::Type::PointerCancel:
                if (auto it = open_.find(e.pointerId); it != open_.end()) {
                    strokes_[it->second].endFrame = frame;
                    open_.erase(it);
                }
                break;
            case InputEvent::Type::Wheel: {
                ScriptCommand c;
                c.kind = ScriptCommand::Kind::Wheel;
                c.frame = frame;
                c.wheel = e.wheel.y;
                if (c.wheel == 0) break;
                others_.push_back(c);
                othersOrder_.push_back(nextOrder_++);
                break;
            }
            case InputEvent::Type::KeyDown:
                // The command waits for the key to come up, when its hold is known, but its place
                // in the order is taken now.
                keysHeld_[e.key] = {frame, nextOrder_++};
                break;
            case InputEvent::Type::KeyUp:
                if (auto it = keysHeld_.find(e.key); it != keysHeld_.end()) {
                    ScriptCommand c;
                    c.kind = ScriptCommand::Kind::Key;
                    c.key = static_cast<KeyCode>(e.key);
                    c.frame = it->second.frame;
                    c.holdFrames = static_cast<int>(frame - it->second.frame);
                    others_.push_back(c);
                    othersOrder_.push_back(it->second.order);
                    keysHeld_.erase(it);
                }
                break;
        }
    }
}

ScriptCommand ScriptRecorder::StrokeCommand(const Stroke& s, long lastFrame) {
    ScriptCommand c;
    c.pointerId = s.pointerId;
    const Sample& first = s.samples.front();
    c.frame = first.frame;
    // A stroke still down is ended at the last recorded frame.
    long end = s.endFrame >= 0 ? s.endFrame : std::max(lastFrame, s.samples.back().frame);
    // A lone sample means no move was recorded, so a tap with a hold is enough.
    if (s.samples.size() == 1) {
        c.kind = ScriptCommand::Kind::Tap;
        c.points = {ScriptTarget{false, first.position, ""}};
        c.holdFrames = static_cast<int>(end - first.frame);
        return c;
    }

    // Legs as a replay would play them: one frame per recorded move, holds between moves.
    struct Leg {
        Vec2 to;
        long frames;
    };
    std::vector<Leg> legs;
    for (size_t j = 1; j < s.samples.size(); ++j) {
        const Sample& a = s.samples[j - 1];
        const Sample& b = s.samples[j];
        long gap = b.frame - a.frame;
        if (gap <= 1) {
            legs.push_back({b.position, gap});
        } else {
            // The pointer stood still until the frame of b: samples on frames 10 and 15 give a
            // hold of 4 frames and a move of 1. A single leg of 5 would glide instead.
            legs.push_back({a.position, gap - 1});
            legs.push_back({b.position, 1});
        }
    }
    // A final hold keeps the release on its recorded frame.
    if (end > s.samples.back().frame)
        legs.push_back({s.samples.back().position, end - s.samples.back().frame});

    // Merge legs into segments while one even-speed segment replays every recorded position.
    std::vector<Segment> segments;
    Vec2 at = first.position;
    bool open = false;
    Segment cur;
    for (const Leg& leg : legs) {
        // A jump within the frame has no speed to merge by, so it stays a segment of its own and
        // closes the one before it.
        if (leg.frames == 0) {
            if (open) segments.push_back(cur);
            open = false;
            segments.push_back({at, leg.to, 0, {}});
            at = leg.to;
            continue;
        }
        std::vector<Check> extra;
        // Checks count from the segment's start: a leg of 3 frames added to a segment of 4 gets t
        // = 5, 6 and 7.
        long base = open ? cur.frames : 0;
        for (long k = 1; k <= leg.frames; ++k)
            extra.push_back(
                {base + k, Vec2::Lerp(at, leg.to, static_cast<float>(k) / static_cast<float>(leg.frames))});
        if (open && cur.Fits(leg.to, cur.frames + leg.frames, extra)) {
            cur.to = leg.to;
            cur.frames += leg.frames;
            cur.checks.insert(cur.checks.end(), extra.begin(), extra.end());
        } else {
            if (open) segments.push_back(cur);
            cur = Segment{at, leg.to, leg.frames, {}};
            // The leg now starts its own segment, so its checks are numbered from 1 again.
            for (long k = 1; k <= leg.frames; ++k)
                cur.checks.push_back({k, extra[static_cast<size_t>(k - 1)].p});
            open = true;
        }
        at = leg.to;
    }
    if (open) segments.push_back(cur);

    c.kind = ScriptCommand::Kind::Drag;
    c.points = {ScriptTarget{false, first.position, ""}};
    for (const Segment& seg : segments) {
        c.points.push_back(ScriptTarget{false, seg.to, ""});
        c.segmentFrames.push_back(static_cast<int>(seg.frames));
    }
    if (segments.empty()) {
        // Pressed and released on the same frame after moving nowhere.
        c.points.push_back(c.points.front());
        c.segmentFrames.push_back(0);
    }
    return c;
}

// Leaves the recorder unchanged, so it can be called during a recording: strokes and keys still
// down are given an end at lastFrame_ in the result only.
InputScript ScriptRecorder::Script() const {
    std::vector<std::pair<int, ScriptCommand>> ordered;
    for (const Stroke& s : strokes_) ordered.emplace_back(s.order, StrokeCommand(s, lastFrame_));
    for (size_t i = 0; i < others_.size(); ++i) ordered.emplace_back(othersOrder_[i], others_[i]);
    for (const auto& [key, held] : keysHeld_) {
        ScriptCommand c;
        c.kind = ScriptCommand::Kind::Key;
        c.key = static_cast<KeyCode>(key);
        c.frame = held.frame;
        c.holdFrames = static_cast<int>(lastFrame_ - held.frame);
        ordered.emplace_back(held.order, c);
    }
    // Key holds are stored when they end, so sorting is needed: a key held from frame 10 to 50
    // must come before a wheel turn on frame 20.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a.second.frame != b.second.frame ? a.second.frame < b.second.frame : a.first < b.first;
    });
    InputScript script;
    script.screenSize = screenSize_;
    for (auto& [order, c] : ordered) script.commands.push_back(c);
    return script;
}

std::string ScriptRecorder::ToText() const {
    return "# Recorded input. Screen pixels, (0,0) at the bottom left; @N is the frame.\n" +
           Script().ToText();
}

bool ScriptRecorder::Save() {
    if (path_.empty()) return false;
    std::string error;
    if (!WriteFileDurably(path_, ToText(), &error)) {
        Debug::LogError("Input recording '" + path_ + "' cannot be written: " + error);
        return false;
    }
    // Cleared only after a successful write, so the destructor tries once more after a failure.
    dirty_ = false;
    Debug::Log("Input recorded to " + path_);
    return true;
}

}  // namespace engine

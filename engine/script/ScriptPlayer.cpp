/*
 * Turns parsed commands into injected pointer, wheel and key events by way of a schedule sorted by
 * frame and then by command index. The constructor queues a start for each command and registers a
 * feeder, which runs Feed to take out whatever is due. Start resolves a command's targets and
 * injects its first event; a later release or move goes back into the schedule under the same
 * index. Drags go on this way through StepDrag until their release.
 */
#include "engine/script/ScriptPlayer.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ScriptPlayer::ScriptPlayer(InputSystem& input, InputScript script, std::string sourceName)
    : input_(input), script_(std::move(script)), sourceName_(std::move(sourceName)) {
    for (size_t i = 0; i < script_.commands.size(); ++i) {
        // The queued callbacks keep this pointer, so script_.commands must not change while
        // entries are pending.
        const ScriptCommand* cmd = &script_.commands[i];
        int index = static_cast<int>(i);
        schedule_.emplace(std::make_pair(cmd->frame, index), [this, cmd, index](long frame) {
            if (frame > cmd->frame)
                Debug::LogWarning(sourceName_ + " line " + std::to_string(cmd->line) + ": frame " +
                                  std::to_string(cmd->frame) + " has passed; running it at frame " +
                                  std::to_string(frame));
            Start(*cmd, index, frame);
        });
    }
    // The input system may outlive this player (or die first at engine shutdown): the feeder
    // checks that the player is still there instead of unregistering from a dead system.
    std::weak_ptr<bool> alive = alive_;
    feederId_ = input_.AddFeeder([this, alive](long frame) {
        if (alive.lock()) Feed(frame);
    });
}

ScriptPlayer::~ScriptPlayer() = default;

void ScriptPlayer::At(long frame, int index, std::function<void(long)> fn) {
    schedule_.emplace(std::make_pair(frame, index), std::move(fn));
}

void ScriptPlayer::Feed(long frame) {
    // Commands may schedule more events for this same frame; run until none is due.
    while (!schedule_.empty() && schedule_.begin()->first.first <= frame) {
        // Only a command's start can be late: the rest is scheduled relative to it.
        auto node = schedule_.extract(schedule_.begin());
        // The entry has already left schedule_, so the callback may add new ones, even under the
        // same key.
        node.mapped()(frame);
    }
}

// The next step falls on d->frame + d->step + 1. For a 20-frame segment pressed on frame 120 the
// moves come on frames 121 to 140; the last one sets d->frame to 140, and with no segment left the
// release follows in that same call.
void ScriptPlayer::StepDrag(const std::shared_ptr<DragCursor>& d, int index, long now) {
    InputSystem& in = input_;
    // Every event of the drag that falls on this frame, in order; then wait for the next one.
    while (d->segment < d->segmentFrames.size()) {
        const Vec2 a = d->points[d->segment], b = d->points[d->segment + 1];
        const int n = d->segmentFrames[d->segment];
        // A zero-frame segment jumps to its end on the base frame; handling it apart also keeps
        // the division below from meeting zero.
        if (n == 0) {
            if (d->frame > now) break;
            in.InjectMove(b, d->pointerId);
            ++d->segment;
            continue;
        }
        if (d->frame + d->step + 1 > now) break;
        ++d->step;
        // Interpolating from the segment's start each time keeps rounding errors from adding up,
        // and step n lands on b.
        in.InjectMove(Vec2::Lerp(a, b, static_cast<float>(d->step) / static_cast<float>(n)), d->pointerId);
        if (d->step == n) {
            d->frame += n;
            d->step = 0;
            ++d->segment;
        }
    }
    if (d->segment >= d->segmentFrames.size()) {
        if (d->frame > now) {
            At(d->frame, index, [this, d, index](long frame) { StepDrag(d, index, frame); });
            return;
        }
        in.InjectRelease(d->points.back(), d->pointerId);
        return;
    }
    const long next = d->segmentFrames[d->segment] == 0 ? d->frame : d->frame + d->step + 1;
    At(next, index, [this, d, index](long frame) { StepDrag(d, index, frame); });
}

// Gives the target's place in current screen pixels. On false, out is untouched and the reason has
// been logged.
bool ScriptPlayer::Resolve(const ScriptTarget& t, const ScriptCommand& cmd, Vec2& out) const {
    if (!t.named) {
        out = t.point;
        Vec2 s = script_.screenSize;
        if (s.x > 0 && s.y > 0) {
            // Each axis scales by itself: a script for 540x960 on a 1080x1920 screen turns 270,700
            // into 540,1400.
            out.x *= static_cast<float>(Screen::width()) / s.x;
            out.y *= static_cast<float>(Screen::height()) / s.y;
        }
        return true;
    }
    std::string where = sourceName_ + " line " + std::to_string(cmd.line) + ": ";
    GameObject* go = GameObject::Find(t.name);
    if (!go) {
        Debug::LogError(where + "no active object \"" + t.name + "\" (command skipped)");
        return false;
    }
    if (RectTransform* rt = go->GetComponent<RectTransform>()) {
        out = rt->screenCenter();
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) {
        Debug::LogError(where + "no main camera to find \"" + t.name + "\" on the screen (command skipped)");
        return false;
    }
    out = cam->WorldToScreenPoint(go->transform()->position()).xy();
    return true;
}

// Follow-ups count from f, not from c.frame: a tap for frame 5 with a hold of 3 that starts late
// on frame 10 is released on 13.
void ScriptPlayer::Start(const ScriptCommand& c, int index, long f) {
    std::vector<Vec2> pts;
    for (const ScriptTarget& t : c.points) {
        Vec2 p;
        // All targets are resolved before anything is injected, so a drag with a missing end never
        // leaves the pointer pressed.
        if (!Resolve(t, c, p)) return;
        pts.push_back(p);
    }
    InputSystem& in = input_;
    int id = c.pointerId;
    switch (c.kind) {
        case ScriptCommand::Kind::Tap: {
            // The release reuses this point, so a named object that moves during the hold does not
            // shift it.
            Vec2 p = pts[0];
            in.InjectPress(p, id);
            if (c.holdFrames == 0)
                in.InjectRelease(p, id);
            else
                At(f + c.holdFrames, index, [&in, p, id](long) { in.InjectRelease(p, id); });
            break;
        }
        case ScriptCommand::Kind::Press:
            in.InjectPress(pts[0], id);
            break;
        case ScriptCommand::Kind::Move:
            in.InjectMove(pts[0], id);
            break;
        case ScriptCommand::Kind::Release:
            in.InjectRelease(pts[0], id);
            break;
        case ScriptCommand::Kind::Drag: {
            in.InjectPress(pts[0], id);
            // One move a frame, each scheduling the next: a drag over a billion frames holds one
            // pending event, not a billion.
            auto drag = std::make_shared<DragCursor>();
            drag->points = std::move(pts);
            drag->segmentFrames = c.segmentFrames;
            // A command made in code may give frames for more segments than it has points.
            if (drag->segmentFrames.size() + 1 > drag->points.size())
                drag->segmentFrames.resize(drag->points.size() - 1);
            drag->pointerId = id;
            drag->frame = f;
            // Called at once, so that leading zero-frame segments play on the press frame.
            StepDrag(drag, index, f);
            break;
        }
        case ScriptCommand::Kind::Wheel:
            in.InjectWheel(c.wheel);
            break;
        case ScriptCommand::Kind::Key: {
            KeyCode k = c.key;
            in.InjectKey(k, true);
            if (c.holdFrames == 0)
                in.InjectKey(k, false);
            else
                At(f + c.holdFrames, index, [&in, k](long) { in.InjectKey(k, false); });
            break;
        }
        case ScriptCommand::Kind::Quit:
            Application::Quit();
            break;
    }
}

}  // namespace engine

/*
 * Queues platform events and injected input, then turns the queue once per frame into pollable
 * state and an ordered event list. OnEvent and most Inject calls translate their input into Raw
 * records in pending_; CommitFrame clears the per-frame flags, lets the feeders add input and
 * hands each record to Apply. Steps of one finger that cannot share a frame, such as its down and
 * its up, are deferred to the next commit. The first finger also acts as mouse button 0 until a
 * real press takes that over. Text and editing keys travel beside this in a queue of their own.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/input/Screen.h"
#include "engine/platform/PlatformEvent.h"

namespace engine {

namespace {
// Touch "device" of injected fingers; SDL's touch ids are positive or SDL_MOUSE_TOUCHID (-1).
constexpr std::int64_t kInjectedTouchDevice = -1000;

// Returns -1 for buttons beyond the three tracked ones; OnEvent drops those before they can index
// the button arrays.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
    // A button may still be held at shutdown, and SDL would go on capturing the mouse.
    SetCapture(false);
}

InputSystem* InputSystem::current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<InputSystem>() : nullptr;
}

// Scales points to pixels and flips y. For an 800x600 window with 1600x1200 pixels and a screen
// height of 1200, (100, 50) becomes (200, 1200 - 100) = (200, 1100). Without SDL video or a
// matching window the scale stays 1.
Vec2 InputSystem::WindowToScreen(Uint32 windowId, float x, float y) const {
    // Window coordinates are points; the screen is drawable pixels (they differ on high-DPI).
    float sx = 1, sy = 1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int ww = 0, wh = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            SDL_GetWindowSizeInPixels(w, &pw, &ph);
            if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
                sx = static_cast<float>(pw) / ww;
                sy = static_cast<float>(ph) / wh;
            }
        }
    }
    return {x * sx, static_cast<float>(Screen::height()) - y * sy};
}

void InputSystem::OnEvent(const PlatformEvent& platformEvent) {
    const SDL_Event& e = platformEvent.sdl;
    Raw r{};
    // Marks input from the platform; Apply captures the mouse only for presses that carry this
    // flag.
    r.real = true;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Touch-synthesised mouse events: the first finger drives the mouse here instead.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            r.kind = Raw::Kind::MouseMove;
            r.position = WindowToScreen(e.motion.windowID, static_cast<float>(e.motion.x),
                                        static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            r.button = MouseButtonIndex(e.button.button);
            if (r.button < 0) return;
            r.kind = e.type == SDL_MOUSEBUTTONDOWN ? Raw::Kind::MouseDown : Raw::Kind::MouseUp;
            r.position = WindowToScreen(e.button.windowID, static_cast<float>(e.button.x),
                                        static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // SDL negates the values when the system scrolls in the flipped direction; multiplying
            // by -1 makes positive y mean forward again.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            r.kind = Raw::Kind::Wheel;
            r.wheel = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Mouse-synthesised touches would count the mouse twice.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            r.kind = e.type == SDL_FINGERDOWN ? Raw::Kind::FingerDown
                     : e.type == SDL_FINGERUP ? Raw::Kind::FingerUp
                                              : Raw::Kind::FingerMove;
            // A finger id is only meaningful together with its touch device, so touches are looked
            // up by both.
            r.device = e.tfinger.touchId;
            r.finger = e.tfinger.fingerId;
            // Finger coordinates are 0..1 over the window, y down.
            r.position = {e.tfinger.x * static_cast<float>(Screen::width()),
                          (1.f - e.tfinger.y) * static_cast<float>(Screen::height())};
            break;
        case SDL_TEXTINPUT:
            // Text skips pending_ and Apply; CommitFrame hands it over whole as textInput_.
            pendingText_.push_back({TextInputEvent::Kind::Text, e.text.text, 0, false});
            return;
        case SDL_TEXTEDITING:
            pendingText_.push_back({TextInputEvent::Kind::Composition, e.edit.text, 0, false});
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.type == SDL_KEYDOWN) {
                // Editing keys reach a text field with their repeats.
                const SDL_Keycode sym = e.key.keysym.sym;
                // The GUI modifier counts as ctrl, so Command+V on a Mac is recorded like Ctrl+V.
                const bool ctrl = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
                if (sym == SDLK_BACKSPACE || sym == SDLK_DELETE || sym == SDLK_LEFT || sym == SDLK_RIGHT ||
                    sym == SDLK_HOME || sym == SDLK_END || sym == SDLK_RETURN || (ctrl && sym == SDLK_v))
                    pendingText_.push_back({TextInputEvent::Kind::Key, "", sym, ctrl});
            }
            // Has to come after the editing keys are queued: a text field needs the repeats, while
            // key state must see one press for as long as the key is held.
            if (e.key.repeat) return;
            // Android's back button reads as Escape, for its down and its up alike.
            int k = e.key.keysym.sym == SDLK_AC_BACK ? SDLK_ESCAPE : e.key.keysym.sym;
            r.kind = e.type == SDL_KEYDOWN ? Raw::Kind::KeyDown : Raw::Kind::KeyUp;
            r.key = k;
            break;
        }
        case SDL_APP_WILLENTERBACKGROUND:
            // The system takes every touch away when the app leaves the screen.
            for (const ActiveTouch& t : active_) {
                // This touch has already ended and is only kept until the next commit, so it needs
                // no cancel.
                if (t.removeNextFrame) continue;
                Raw c{};
                c.kind = Raw::Kind::FingerCancel;
                c.device = t.device;
                c.finger = t.finger;
                c.position = t.touch.position;
                // Only queued here; the touches and any simulated mouse button change at the next
                // commit.
                Queue(c);
            }
            return;
        default:
            return;
    }
    Queue(r);
}

// Joins the same queue as SDL's own text events, in order of arrival.
void InputSystem::InjectText(const std::string& text) {
    pendingText_.push_back({TextInputEvent::Kind::Text, text, 0, false});
}

void InputSystem::InjectEditKey(int sdlKey, bool ctrl) {
    pendingText_.push_back({TextInputEvent::Kind::Key, "", sdlKey, ctrl});
}

void InputSystem::Queue(const Raw& raw) {
    pending_.push_back(raw);
}

void InputSystem::BeginFrame() {
    CommitFrame();
}

// Feeders run at each commit in the order they were added, and receive the frame number. The
// returned id is the one to pass to RemoveFeeder.
int InputSystem::AddFeeder(std::function<void(long)> feeder) {
    feeders_.push_back({nextFeederId_, std::move(feeder)});
    return nextFeederId_++;
}

void InputSystem::RemoveFeeder(int id) {
    std::erase_if(feeders_, [id](const Feeder& f) { return f.id == id; });
}

void InputSystem::CommitFrame() {
    long frame = Time::frameCount();
    // One commit per frame number: a second call in the same frame would clear the down and up
    // flags before everyone had read them.
    if (frame == committedFrame_) return;
    committedFrame_ = frame;

    // From here on only per-frame data is cleared; buttons_, keysHeld_ and the touches still down
    // carry over.
    frameEvents_.clear();
    std::fill(std::begin(buttonsDown_), std::end(buttonsDown_), false);
    std::fill(std::begin(buttonsUp_), std::end(buttonsUp_), false);
    keysDown_.clear();
    keysUp_.clear();
    wheel_ = {};
    mousePositionAtFrameStart_ = mousePosition_;
    // Touches that ended in the last frame stayed listed so they could be read as Ended or
    // Canceled. They must go before Apply runs, so that a deferred down of the same finger can
    // start a new touch.
    std::erase_if(active_, [](const ActiveTouch& t) { return t.removeNextFrame; });
    for (ActiveTouch& t : active_) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = {};
        // Clearing this is what allows an up deferred from the last frame to be applied now.
        t.changedPhaseThisFrame = false;
    }

    // Copy: a feeder may remove itself.
    auto feeders = feeders_;
    // Runs before pendingText_ and pending_ are taken, so whatever a feeder injects takes effect
    // in this same frame.
    for (auto& f : feeders) f.fn(frame);
    textInput_ = std::move(pendingText_);
    // A moved-from container has no guaranteed content, so it is emptied explicitly.
    pendingText_.clear();

    std::vector<Raw> work = std::move(pending_);
    pending_.clear();
    std::vector<Raw> deferred;
    // A fast double tap, down-up-down in one batch, spreads over three frames: the first down
    // applies in frame N, the up in N+1 and the second down in N+2. That way polling code sees
    // each phase.
    for (const Raw& r : work) Apply(r, deferred);
    // Events that arrived while applying (none today) stay behind the deferred ones.
    deferred.insert(deferred.end(), pending_.begin(), pending_.end());
    pending_ = std::move(deferred);

    // The snapshot behind touches(), in the order the fingers went down; it includes touches that
    // ended in this frame.
    touchesOut_.clear();
    double now = Time::unscaledTimeAsDouble();
    for (ActiveTouch& t : active_) {
        // Seconds since this touch last began, moved or ended, not the length of the frame.
        t.touch.deltaTime = static_cast<float>(now - t.lastChange);
        touchesOut_.push_back(t.touch);
    }
}

void InputSystem::Emit(InputEvent::Type type, int pointerId, Vec2 position) {
    // Merges a move only into the directly preceding event, and only for the same pointer. Move,
    // down, move therefore stays three events, and a press keeps its place between the moves
    // around it.
    if (type == InputEvent::Type::PointerMove && !frameEvents_.empty()) {
        InputEvent& last = frameEvents_.back();
        if (last.type == InputEvent::Type::PointerMove && last.pointerId == pointerId) {
            last.position = position;
            return;
        }
    }
    InputEvent e;
    e.type = type;
    e.pointerId = pointerId;
    e.position = position;
    e.frame = committedFrame_;
    frameEvents_.push_back(e);
}

void InputSystem::ApplyMouseMove(Vec2 position) {
    // Set before the early return, so a motion event that changes nothing still shows that a mouse
    // exists.
    mouseSeen_ = true;
    if (position == mousePosition_) return;
    mousePosition_ = position;
    Emit(InputEvent::Type::PointerMove, kMouseLeftPointer, position);
}

InputSystem::ActiveTouch* InputSystem::FindTouch(std::int64_t device, std::int64_t finger) {
    for (ActiveTouch& t : active_)
        if (t.device == device && t.finger == finger) return &t;
    return nullptr;
}

// Gives the lowest id no listed touch uses. If fingers 0 and 1 are down and 0 lifts, the next
// finger gets 0 again, but only from the following frame, as an ended touch keeps its id until it
// is removed.
int InputSystem::FreeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(active_.begin(), active_.end(),
                                [id](const ActiveTouch& t) { return t.touch.fingerId == id; });
        if (!used) return id;
    }
}

// Applies one record to the held state, the per-frame flags and the event list, or appends it to
// deferred if its finger has to wait. It calls itself for a move implied by another finger record.
void InputSystem::Apply(const Raw& r, std::vector<Raw>& deferred) {
    using K = Raw::Kind;
    bool isFinger = r.kind == K::FingerDown || r.kind == K::FingerMove || r.kind == K::FingerUp ||
                    r.kind == K::FingerCancel;
    if (isFinger) {
        // Once one event of a finger waits for the next frame, its later events wait too.
        bool blocked = std::any_of(deferred.begin(), deferred.end(), [&](const Raw& d) {
            return d.device == r.device && d.finger == r.finger;
        });
        if (blocked) {
            // Keeps a finger's records in order: a later move must not overtake an up that is
            // waiting.
            deferred.push_back(r);
            return;
        }
        touchSeen_ = true;
    }
    double now = Time::unscaledTimeAsDouble();
    switch (r.kind) {
        case K::MouseMove:
            ApplyMouseMove(r.position);
            break;
        case K::MouseDown: {
            // The press carries its own position, so event readers get a move to that point before
            // the down.
            ApplyMouseMove(r.position);
            // A button that is already down emits no second press. After a takeover, lifting the
            // finger no longer releases the button; the mouse's own up does.
            if (buttons_[r.button]) {
                // A real left press while a finger holds the simulated button takes it over.
                if (r.button == 0 && simulatedLeft_) simulatedLeft_ = false;
                break;
            }
            buttons_[r.button] = true;
            buttonsDown_[r.button] = true;
            Emit(InputEvent::Type::PointerDown, MousePointerId(r.button), r.position);
            // An injected press has no physical button behind it, so it leaves the real mouse
            // uncaptured.
            if (r.real) SetCapture(true);
            break;
        }
        case K::MouseUp: {
            ApplyMouseMove(r.position);
            // Drops an up with no press behind it, and keeps a mouse release from ending a press
            // that a finger is holding.
            if (!buttons_[r.button] || (r.button == 0 && simulatedLeft_)) break;
            buttons_[r.button] = false;
            buttonsUp_[r.button] = true;
            Emit(InputEvent::Type::PointerUp, MousePointerId(r.button), r.position);
            // Capture lasts until the last button is up, so releasing the right button does not
            // cut short a left drag.
            if (!buttons_[0] && !buttons_[1] && !buttons_[2]) SetCapture(false);
            break;
        }
        case K::Wheel: {
            mouseSeen_ = true;
            wheel_ += r.wheel;
            // A frame has at most one Wheel event, placed where the first notch came; notches of 1
            // and 0.5 become one event of 1.5, the same total as wheel_.
            auto it = std::find_if(frameEvents_.begin(), frameEvents_.end(),
                                   [](const InputEvent& e) { return e.type == InputEvent::Type::Wheel; });
            if (it != frameEvents_.end()) {
                it->wheel += r.wheel;
            } else {
                Emit(InputEvent::Type::Wheel, kMouseLeftPointer, mousePosition_);
                // Emit merges only moves, so back() is the event it just added. The key cases
                // below rely on this too.
                frameEvents_.back().wheel = r.wheel;
            }
            break;
        }
        case K::KeyDown:
            // A key held by the keyboard and injected as well counts once, and the first up from
            // either source releases it.
            if (Contains(keysHeld_, r.key)) break;
            keysHeld_.push_back(r.key);
            keysDown_.push_back(r.key);
            Emit(InputEvent::Type::KeyDown, kMouseLeftPointer, mousePosition_);
            frameEvents_.back().key = r.key;
            break;
        // Unlike touches, keys are not spread over frames: a tap whose down and up arrive together
        // sets both keyDown and keyUp while key reads false.
        case K::KeyUp:
            if (!Contains(keysHeld_, r.key)) break;
            std::erase(keysHeld_, r.key);
            keysUp_.push_back(r.key);
            Emit(InputEvent::Type::KeyUp, kMouseLeftPointer, mousePosition_);
            frameEvents_.back().key = r.key;
            break;
        case K::FingerDown: {
            if (ActiveTouch* t = FindTouch(r.device, r.finger)) {
                if (t->changedPhaseThisFrame) {
                    deferred.push_back(r);  // lifted this frame: the new touch begins next frame
                    break;
                }
                // A repeated down for a finger that is already down: treat it as a move.
                Raw m = r;
                m.kind = K::FingerMove;
                Apply(m, deferred);
                break;
            }
            // Has to be worked out before the new touch is added, or it would count itself.
            // Touches that have just ended do not count.
            bool anyDown = std::any_of(active_.begin(), active_.end(),
                                       [](const ActiveTouch& a) { return !a.removeNextFrame; });
            ActiveTouch t;
            t.device = r.device;
            t.finger = r.finger;
            t.touch.fingerId = FreeFingerId();
            t.touch.position = r.position;
            t.touch.phase = TouchPhase::Began;
            t.lastChange = now;
            t.changedPhaseThisFrame = true;
            // Decided only once, at the down: a second finger does not become primary when the
            // first one lifts.
            t.primary = !anyDown && !buttons_[0];
            active_.push_back(t);
            Emit(InputEvent::Type::PointerDown, t.touch.fingerId, r.position);
            if (t.primary) {
                // Phones report the first finger as the mouse too.
                simulatedLeft_ = true;
                // Only polled state changes here. The event list got just the touch's PointerDown,
                // so event readers do not see the tap a second time as a mouse press.
                buttons_[0] = true;
                buttonsDown_[0] = true;
                mouseSeen_ = true;
                mousePosition_ = r.position;
            }
            break;
        }
        case K::FingerMove: {
            ActiveTouch* t = FindTouch(r.device, r.finger);
            if (!t) break;  // a move of a finger we never saw go down
            if (t->removeNextFrame) {
                // The touch ended in this frame. At the next commit it is gone, and the move is
                // then dropped as that of an unknown finger.
                deferred.push_back(r);
                break;
            }
            // An unchanged position leaves the phase alone, so a resting finger keeps reading as
            // Stationary.
            if (r.position == t->touch.position) break;
            // Began outlasts moves in the first frame: the position follows but the delta stays
            // zero. Later moves add up within a frame, so x going 10, 14, 20 gives a delta of 4 +
            // 6 = 10.
            if (t->touch.phase != TouchPhase::Began) {
                t->touch.deltaPosition += r.position - t->touch.position;
                t->touch.phase = TouchPhase::Moved;
            }
            t->touch.position = r.position;
            t->lastChange = now;
            Emit(InputEvent::Type::PointerMove, t->touch.fingerId, r.position);
            // Stops following once a real left press has taken over, or the finger and the mouse
            // would fight over one position.
            if (t->primary && simulatedLeft_) mousePosition_ = r.position;
            break;
        }
        case K::FingerUp:
        case K::FingerCancel: {
            ActiveTouch* t = FindTouch(r.device, r.finger);
            if (!t) break;
            if (t->changedPhaseThisFrame) {
                // Began (or already ended) this frame: it ends in the next one.
                deferred.push_back(r);
                break;
            }
            // A lift at a new place is first applied as a move, so the last stretch counts in
            // deltaPosition and event readers get a move before the up. The phase is then
            // overwritten below.
            if (r.position != t->touch.position) {
                Raw m = r;
                m.kind = K::FingerMove;
                Apply(m, deferred);
            }
            bool cancel = r.kind == K::FingerCancel;
            t->touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            t->changedPhaseThisFrame = true;
            // The touch stays listed for the rest of this frame so that its final phase can be
            // read.
            t->removeNextFrame = true;
            t->lastChange = now;
            Emit(cancel ? InputEvent::Type::PointerCancel : InputEvent::Type::PointerUp, t->touch.fingerId,
                 t->touch.position);
            // After a takeover simulatedLeft_ is already false, and the button stays down for the
            // mouse.
            if (t->primary && simulatedLeft_) {
                simulatedLeft_ = false;
                buttons_[0] = false;
                buttonsUp_[0] = true;
            }
            t->primary = false;
            break;
        }
    }
}

void InputSystem::SetCapture(bool on) {
    // Repeated calls with the same value do nothing, so callers need not track the state; without
    // SDL video, capture is never switched on.
    if (on == captured_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    // Without capture the window stops hearing the mouse once it leaves, and a drag would
    // never see its release.
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    captured_ = on;
}

void InputSystem::InjectPress(Vec2 position, int pointerId) {
    Raw r{};
    r.position = position;
    if (IsMousePointer(pointerId)) {
        r.button = MouseButtonOf(pointerId);
        // Ids -1 to -3 map to buttons 0 to 2. An id of -4 gives 3, which would index past the
        // button arrays in Apply.
        if (r.button > 2) {
            Debug::LogError("Injected press for unknown mouse pointer " + std::to_string(pointerId) +
                            " ignored");
            return;
        }
        r.kind = Raw::Kind::MouseDown;
    } else {
        r.kind = Raw::Kind::FingerDown;
        // The separate device number keeps injected finger 0 apart from a real finger 0.
        r.device = kInjectedTouchDevice;
        r.finger = pointerId;
    }
    Queue(r);
}

void InputSystem::InjectMove(Vec2 position, int pointerId) {
    Raw r{};
    r.position = position;
    if (IsMousePointer(pointerId)) {
        // The button in pointerId is ignored, since the mouse has one position for all its
        // buttons.
        r.kind = Raw::Kind::MouseMove;
    } else {
        r.kind = Raw::Kind::FingerMove;
        r.device = kInjectedTouchDevice;
        r.finger = pointerId;
    }
    Queue(r);
}

void InputSystem::InjectRelease(Vec2 position, int pointerId) {
    Raw r{};
    r.position = position;
    if (IsMousePointer(pointerId)) {
        r.button = MouseButtonOf(pointerId);
        // The same bound as in InjectPress, so an id refused there is refused here as well.
        if (r.button > 2) {
            Debug::LogError("Injected release for unknown mouse pointer " + std::to_string(pointerId) +
                            " ignored");
            return;
        }
        r.kind = Raw::Kind::MouseUp;
    } else {
        r.kind = Raw::Kind::FingerUp;
        r.device = kInjectedTouchDevice;
        r.finger = pointerId;
    }
    Queue(r);
}

void InputSystem::InjectCancel(Vec2 position, int pointerId) {
    // Raw has a cancel only for fingers here; for a mouse pointer the button simply goes up.
    if (IsMousePointer(pointerId)) {
        InjectRelease(position, pointerId);
        return;
    }
    Raw r{};
    r.kind = Raw::Kind::FingerCancel;
    r.position = position;
    r.device = kInjectedTouchDevice;
    r.finger = pointerId;
    Queue(r);
}

void InputSystem::InjectWheel(float notches, float horizontalNotches) {
    Raw r{};
    r.kind = Raw::Kind::Wheel;
    // The vertical amount is the first parameter but belongs in y.
    r.wheel = {horizontalNotches, notches};
    Queue(r);
}

void InputSystem::InjectKey(KeyCode key, bool down) {
    Raw r{};
    r.kind = down ? Raw::Kind::KeyDown : Raw::Kind::KeyUp;
    // The enum's number serves directly as the key code, as keysym.sym does in OnEvent, so real
    // and injected presses of one key share an entry in keysHeld_.
    r.key = static_cast<int>(key);
    Queue(r);
}

bool InputSystem::mouseButton(int b) const {
    // An index outside 0 to 2 reads as not pressed instead of reaching past the array.
    return b >= 0 && b < 3 && buttons_[b];
}
bool InputSystem::mouseButtonDown(int b) const {
    return b >= 0 && b < 3 && buttonsDown_[b];
}
bool InputSystem::mouseButtonUp(int b) const {
    return b >= 0 && b < 3 && buttonsUp_[b];
}
bool InputSystem::key(int k) const {
    return Contains(keysHeld_, k);
}
bool InputSystem::keyDown(int k) const {
    return Contains(keysDown_, k);
}
bool InputSystem::keyUp(int k) const {
    return Contains(keysUp_, k);
}

bool InputSystem::touchSupported() const {
    // An override wins even when it says false. Otherwise one finger event, injected ones
    // included, is enough to report touch support.
    if (touchOverride_) return *touchOverride_;
    return touchSeen_ || SDL_GetNumTouchDevices() > 0;
}

double InputSystem::SecondsUntilChange() const {
    bool held = buttons_[0] || buttons_[1] || buttons_[2] || !active_.empty() || !keysHeld_.empty();
    // Returns 0 while something is held, queued or fed, so a deferred up gets its next frame
    // without delay; 1e300 stands for never.
    return held || !pending_.empty() || !feeders_.empty() ? 0 : 1e300;
}

}  // namespace engine

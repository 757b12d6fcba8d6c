/*
 * Turns each frame's input events into pointer callbacks on game objects. BeginFrame commits the
 * input, updates the layout, then feeds the events in order to Down, Move and Up, which raycast
 * (UI first, then the world picker) and call the handlers found on the hit object or its
 * ancestors. Each pointer id has its own state, carrying press, drag and hover targets from one
 * event to the next. Those targets are held weakly, because a handler may destroy objects, and
 * Fill copies them into the event data before callbacks.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {
constexpr double kMultiClickSeconds = 0.3;

bool Alive(const GameObject* go) {
    return go && !go->IsDestroyRequested() && go->activeInHierarchy();
}

// Collects the active, enabled handlers of one interface on an object. An object that is dead or
// inactive yields none, so upward searches pass over it.
template <class I>
std::vector<std::pair<Component*, I*>> HandlersOn(GameObject* go) {
    std::vector<std::pair<Component*, I*>> out;
    if (!Alive(go)) return out;
    for (auto& c : go->components())
        if (auto* h = dynamic_cast<I*>(c.get()); h && c->isActiveAndEnabled() && !c->IsDestroyRequested())
            out.emplace_back(c.get(), h);
    return out;
}

/// The first object from go upwards with a handler of I.
template <class I>
GameObject* HandlerInParents(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn<I>(t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

/// Calls fn on every handler of I on go; false when it has none.
template <class I, class Fn>
bool Execute(GameObject* go, const char* hook, Fn fn) {
    // The list is fixed before the first call: a handler added or enabled by one of these calls
    // waits for the next event.
    auto handlers = HandlersOn<I>(go);
    for (auto& [c, h] : handlers) {
        I* handler = h;
        InvokeSafely(c, hook, [&] { fn(handler); });
    }
    return !handlers.empty();
}

// Fingers count as the left button.
PointerEventData::InputButton ButtonOf(int id) {
    if (!IsMousePointer(id)) return PointerEventData::InputButton::Left;
    switch (MouseButtonOf(id)) {
        case 1:
            return PointerEventData::InputButton::Right;
        case 2:
            return PointerEventData::InputButton::Middle;
        default:
            return PointerEventData::InputButton::Left;
    }
}
}  // namespace

EventSystem::EventSystem(InputSystem& input) : input_(input) {}

EventSystem* EventSystem::current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<EventSystem>() : nullptr;
}

// The threshold is given in units of the default 1080 x 1920 design: at 540 x 960 the scale is
// 0.5, so 10 units become 5 pixels.
float EventSystem::DragThresholdPixels() const {
    return dragThreshold * Canvas::ScaleFactorFor(
                               {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

GameObject* EventSystem::RaycastUI(Vec2 p) const {
    // Placement as of the last layout pass (the start of this frame) plus any Transform moves
    // since, which are live anyway.
    auto items = UILayout::DrawList();
    // Walked backwards because later items are drawn on top, so the first match is the topmost
    // one.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->blocksRaycasts || !it->ClipContains(p)) continue;
        if (it->graphic->rectTransform()->ContainsScreenPoint(p, false)) return it->graphic->gameObject();
    }
    return nullptr;
}

GameObject* EventSystem::Raycast(Vec2 p, bool* overUI) const {
    GameObject* hit = RaycastUI(p);
    if (overUI) *overUI = hit != nullptr;
    if (hit) return hit;
    // Asked only when no UI was hit, so UI covers the world.
    if (worldPicker_) {
        GameObject* w = worldPicker_(p);
        return Alive(w) ? w : nullptr;
    }
    return nullptr;
}

GameObject* EventSystem::ClickTargetOf(GameObject* go) {
    return HandlerInParents<IPointerClickHandler>(go);
}

// Plays a whole click on a target without any pointer state: down, up, then click, each on its
// nearest handler. False means nothing there takes clicks, in which case no callback runs.
bool EventSystem::Submit(GameObject* target, Vec2 position) {
    GameObject* click = HandlerInParents<IPointerClickHandler>(target);
    if (!click) return false;
    // Weak, since the down and up handlers below may destroy either object.
    WeakRef<GameObject> clickRef(click);
    PointerEventData data;
    data.pointerId = kMouseLeftPointer;
    data.position = data.pressPosition = position;
    data.eligibleForClick = true;
    data.clickCount = 1;
    data.pointerCurrentRaycast = target;
    data.rawPointerPress = target;
    GameObject* pressed = HandlerInParents<IPointerDownHandler>(target);
    data.pointerPress = pressed ? pressed : click;
    WeakRef<GameObject> pressedRef(pressed);
    if (pressed)
        Execute<IPointerDownHandler>(pressed, "OnPointerDown", [&](auto* h) { h->OnPointerDown(data); });
    if (GameObject* p = pressedRef.Get())
        Execute<IPointerUpHandler>(p, "OnPointerUp", [&](auto* h) { h->OnPointerUp(data); });
    // A handler above may have switched the target off or destroyed it.
    if (GameObject* c = clickRef.Get(); c && Alive(c))
        Execute<IPointerClickHandler>(c, "OnPointerClick", [&](auto* h) { h->OnPointerClick(data); });
    return true;
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    // A mouse that has not been seen yet is over nothing, whatever position is stored.
    if (IsMousePointer(pointerId)) return input_.mouseSeen() && RaycastUI(input_.mousePosition()) != nullptr;
    for (const Touch& t : input_.touches())
        if (t.fingerId == pointerId) return RaycastUI(t.position) != nullptr;
    return false;
}

// Creates the state on first use of an id; it is kept after release so that the next press can
// count multiple clicks.
EventSystem::Pointer& EventSystem::State(int id) {
    Pointer& p = pointers_[id];
    p.data.pointerId = id;
    p.data.button = ButtonOf(id);
    return p;
}

// Call again after changing a target or when a callback may have destroyed one; a destroyed target
// then reads as null.
void EventSystem::Fill(Pointer& p) {
    p.data.pointerPress = p.press.Get();
    p.data.rawPointerPress = p.rawPress.Get();
    p.data.pointerDrag = p.drag.Get();
    p.data.pointerCurrentRaycast = p.current.Get();
}

void EventSystem::Hover(Pointer& p, GameObject* hit) {
    // Hovering covers the hit object and all its ancestors. Moving from one child to a sibling
    // therefore sends exit and enter to the children only, not to the shared parent.
    std::vector<GameObject*> chain;
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        chain.push_back(t->gameObject());
    std::vector<GameObject*> old;
    for (auto& w : p.hovered)
        if (GameObject* g = w.Get()) old.push_back(g);
    auto has = [](const std::vector<GameObject*>& v, GameObject* g) {
        return std::find(v.begin(), v.end(), g) != v.end();
    };
    Fill(p);
    for (GameObject* g : old)
        if (!has(chain, g))
            Execute<IPointerExitHandler>(g, "OnPointerExit", [&](auto* h) { h->OnPointerExit(p.data); });
    p.hovered.clear();
    // Stored before the enter calls, so the next comparison starts from this chain.
    for (GameObject* g : chain) p.hovered.emplace_back(g);
    // Outermost first, as the pointer comes in from outside.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!has(old, *it))
            Execute<IPointerEnterHandler>(*it, "OnPointerEnter", [&](auto* h) { h->OnPointerEnter(p.data); });
}

void EventSystem::Down(int id, Vec2 pos) {
    Pointer& p = State(id);
    p.data.delta = {};
    p.data.position = pos;
    p.data.pressPosition = pos;
    p.data.dragging = false;
    p.data.eligibleForClick = true;
    p.down = true;
    bool overUI = false;
    GameObject* hit = Raycast(pos, &overUI);
    p.current = hit;
    p.data.overUI = overUI;
    Hover(p, hit);

    p.rawPress = hit;
    p.press = {};
    // The drag target is fixed at the press and may differ from the press target, such as a
    // scrolling parent around a button.
    p.drag = HandlerInParents<IDragHandler>(hit);
    Fill(p);
    GameObject* pressed = HandlerInParents<IPointerDownHandler>(hit);
    double now = Time::unscaledTimeAsDouble();
    // The nearest down handler wins; a click handler is used only when there is none.
    GameObject* clickTarget = pressed ? pressed : HandlerInParents<IPointerClickHandler>(hit);
    // Each press is compared with the one before it, not with the first: presses on one target at
    // 1.0, 1.2 and 1.4 seconds count 1, 2 and 3.
    if (clickTarget && p.lastPress.Get() == clickTarget && now - p.clickTime < kMultiClickSeconds)
        ++p.data.clickCount;
    else
        p.data.clickCount = 1;
    p.clickTime = now;
    p.lastPress = clickTarget;
    p.press = clickTarget;
    Fill(p);
    if (pressed)
        Execute<IPointerDownHandler>(pressed, "OnPointerDown", [&](auto* h) { h->OnPointerDown(p.data); });
}

void EventSystem::Move(int id, Vec2 pos) {
    Pointer& p = State(id);
    // Must come before the position is overwritten, as it needs the previous one.
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    // The mouse hovers through its left-button pointer even with no button held; a finger hovers
    // only while it is down.
    bool hovering = IsMousePointer(id) ? id == kMouseLeftPointer : p.down;
    if (hovering || p.down) {
        bool overUI = false;
        GameObject* hit = Raycast(pos, &overUI);
        p.current = hit;
        p.data.overUI = overUI;
        if (hovering) Hover(p, hit);
    }
    if (!p.down) return;
    GameObject* drag = p.drag.Get();
    if (drag && !p.data.dragging && Alive(drag)) {
        float threshold = DragThresholdPixels();
        // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 100 >= 100
        // and starts the drag.
        if ((pos - p.data.pressPosition).sqrMagnitude() >= threshold * threshold) {
            Fill(p);
            Execute<IBeginDragHandler>(drag, "OnBeginDrag", [&](auto* h) { h->OnBeginDrag(p.data); });
            // Set after OnBeginDrag, whose handlers still see dragging as false. The block below
            // then sends the first OnDrag for this same move.
            p.data.dragging = true;
            // A drag is never a click; a press target that is not dragged lets go now.
            p.data.eligibleForClick = false;
            GameObject* press = p.press.Get();
            // When the press target is also the drag target it stays pressed and gets its
            // OnPointerUp at the release instead.
            if (press && press != drag) {
                Fill(p);
                Execute<IPointerUpHandler>(press, "OnPointerUp", [&](auto* h) { h->OnPointerUp(p.data); });
                p.press = {};
                p.rawPress = {};
            }
        }
    }
    if (p.data.dragging && drag) {
        Fill(p);
        Execute<IDragHandler>(drag, "OnDrag", [&](auto* h) { h->OnDrag(p.data); });
    }
}

void EventSystem::Up(int id, Vec2 pos, bool canceled) {
    Pointer& p = State(id);
    // A release without a press is ignored, so up handlers run only after a matching down.
    if (!p.down) return;
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    bool overUI = false;
    GameObject* hit = Raycast(pos, &overUI);
    p.current = hit;
    p.data.overUI = overUI;
    Fill(p);
    GameObject* press = p.press.Get();
    if (press) Execute<IPointerUpHandler>(press, "OnPointerUp", [&](auto* h) { h->OnPointerUp(p.data); });
    // The nearest click handler under the release point must be the press target itself. Sliding
    // off a button before letting go gives it OnPointerUp but no click.
    if (!canceled && press && p.data.eligibleForClick && HandlerInParents<IPointerClickHandler>(hit) == press)
        Execute<IPointerClickHandler>(press, "OnPointerClick", [&](auto* h) { h->OnPointerClick(p.data); });
    // Read again here, because the handlers above may have destroyed the drag target.
    GameObject* drag = p.drag.Get();
    if (p.data.dragging && drag)
        Execute<IEndDragHandler>(drag, "OnEndDrag", [&](auto* h) { h->OnEndDrag(p.data); });

    // Cleared only after the callbacks, which still need to see the drag and click state. The last
    // press target and its time stay for the multi-click test.
    p.down = false;
    p.data.dragging = false;
    p.data.eligibleForClick = false;
    p.press = {};
    p.rawPress = {};
    p.drag = {};
    Fill(p);
    if (IsMousePointer(id)) {
        if (id == kMouseLeftPointer) Hover(p, hit);
    } else {
        Hover(p, nullptr);  // a lifted finger is over nothing
    }
}

void EventSystem::BeginFrame() {
    // The order matters: the commit settles which events this frame has, and the layout pass must
    // place the UI before any raycast tests it.
    input_.CommitFrame();
    UILayout::Update();
    bool mouseMoved = false;
    // Copy: handlers may inject input, which only lands in the next frame anyway.
    std::vector<InputEvent> events = input_.frameEvents();
    for (const InputEvent& e : events) {
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                Down(e.pointerId, e.position);
                break;
            case InputEvent::Type::PointerMove:
                if (IsMousePointer(e.pointerId)) {
                    // One mouse position for all its buttons.
                    mouseMoved = true;
                    Move(kMouseLeftPointer, e.position);
                    for (int b = 1; b < 3; ++b) {
                        // Looked up with find so that a button never pressed gets no state;
                        // buttons 1 and 2 follow the mouse only while held.
                        auto it = pointers_.find(MousePointerId(b));
                        if (it != pointers_.end() && it->second.down) Move(MousePointerId(b), e.position);
                    }
                } else {
                    Move(e.pointerId, e.position);
                }
                break;
            case InputEvent::Type::PointerUp:
            case InputEvent::Type::PointerCancel:
                Up(e.pointerId, e.position, e.type == InputEvent::Type::PointerCancel);
                break;
            default:
                break;
        }
    }
    // What lies under a resting mouse can change (a panel opens): keep hover current.
    if (!mouseMoved && input_.mouseSeen()) {
        // Only hover and position are refreshed here; no drag or press callback runs without an
        // event.
        Pointer& p = State(kMouseLeftPointer);
        bool overUI = false;
        GameObject* hit = Raycast(input_.mousePosition(), &overUI);
        p.current = hit;
        p.data.overUI = overUI;
        p.data.position = input_.mousePosition();
        Hover(p, hit);
    }
}

}  // namespace engine

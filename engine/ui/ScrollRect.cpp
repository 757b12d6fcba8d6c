/*
 * Slides the content by changing its anchored position. Dragging, the wheel and ScrollToShow each
 * turn their input into a distance in canvas units and pass it to ScrollBy, which moves the
 * content and then clamps it. LateUpdate clamps again, because sizes can change without any
 * scrolling.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* ScrollRect::Viewport() const {
    return GetComponent<RectTransform>();
}

Vec2 ScrollRect::scrollRange() const {
    RectTransform* view = Viewport();
    RectTransform* c = content.Get();
    if (!view || !c) return {};
    Vec2 v = view->size(), s = c->size();
    return {horizontal ? std::max(0.f, s.x - v.x) : 0.f, vertical ? std::max(0.f, s.y - v.y) : 0.f};
}

// Scrolling right moves the content left, so x is negated; scrolling down moves it up, which is
// already positive y.
Vec2 ScrollRect::scrollOffset() const {
    RectTransform* c = content.Get();
    if (!c) return {};
    Vec2 p = c->anchoredPosition();
    return {-p.x, p.y};
}

void ScrollRect::ScrollBy(Vec2 delta) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 p = c->anchoredPosition();
    if (horizontal) p.x -= delta.x;
    if (vertical) p.y += delta.y;
    c->SetAnchoredPosition(p);
    Clamp();
}

void ScrollRect::ScrollToShow(const Rect& r) {
    RectTransform* view = Viewport();
    if (!view || !content) return;
    Rect v = view->screenRect();
    float scale = view->canvasScale();
    if (scale <= 0) return;
    // At scale 0.5, a rectangle whose bottom is 40 pixels below the view gives 40 / 0.5 = 80 units
    // down. One that sticks out on both sides is aligned by its bottom or left edge, since those
    // are tested first.
    Vec2 d{};
    if (r.y < v.y)
        d.y = (v.y - r.y) / scale;  // below: down
    else if (r.y + r.height > v.y + v.height)
        d.y = -(r.y + r.height - v.y - v.height) / scale;  // above: up
    if (r.x < v.x)
        d.x = -(v.x - r.x) / scale;
    else if (r.x + r.width > v.x + v.width)
        d.x = (r.x + r.width - v.x - v.width) / scale;
    ScrollBy(d);
}

void ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 range = scrollRange();
    Vec2 p = c->anchoredPosition();
    // Content 1000 high in a view 600 high may have y from 0 to 400, so 450 becomes 400. An axis
    // that is switched off keeps its position.
    Vec2 q{horizontal ? std::clamp(p.x, -range.x, 0.f) : p.x, vertical ? std::clamp(p.y, 0.f, range.y) : p.y};
    if (q.x != p.x || q.y != p.y) c->SetAnchoredPosition(q);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* view = Viewport();
    float scale = view ? view->canvasScale() : 1.f;
    if (scale <= 0) return;
    // The content follows the finger: a pointer moving up scrolls further down the content.
    ScrollBy({-eventData.delta.x / scale, eventData.delta.y / scale});
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::Update() {
    Vec2 wheel = Input::mouseScrollDelta();
    if (wheel.x == 0 && wheel.y == 0) return;
    RectTransform* view = Viewport();
    if (!view) return;
    Vec3 m = Input::mousePosition();
    if (!view->ContainsScreenPoint({m.x, m.y})) return;
    // Only when nothing above (a pop-up) covers the view where the mouse is.
    if (EventSystem* events = EventSystem::current()) {
        GameObject* hit = events->RaycastUI({m.x, m.y});
        // Climbs from the object hit, so this object or anything below it counts. When the raycast
        // hits nothing the wheel does nothing.
        bool inside = false;
        for (Transform* t = hit ? hit->transform() : nullptr; t && !inside; t = t->parent())
            inside = t == transform();
        if (!inside) return;
    }
    // Forward (away from the user) moves the view up the content.
    Vec2 d{wheel.x * scrollSensitivity, -wheel.y * scrollSensitivity};
    // d.y has its sign turned already, so one notch forward at sensitivity 160 gives d.y -160 and
    // d.x 160, a scroll to the right.
    if (!vertical && horizontal && d.x == 0) d.x = -d.y;  // one wheel serves a sideways view
    ScrollBy(d);
}

void ScrollRect::LateUpdate() {
    Clamp();
}

}  // namespace engine

#pragma once
// A scroll view: the `content` rectangle slides inside this object's rectangle (the viewport)
// with a drag or the mouse wheel, and never further than its edges allow.
//
// Content is laid out from the viewport's top-left corner: give it anchors at the top of the
// viewport (or stretched across it) and a pivot on its top edge; its anchoredPosition then is the
// scroll offset, y = 0 at the top and growing as it scrolls down. A content no taller (wider)
// than the viewport does not move in that axis. The viewport should also carry a RectMask2D
// and a raycast target (an invisible Image) so a drag that starts between items still scrolls.
//
// Drags that begin on a child (a button) scroll too, and the press is then no click, as the
// event system's drag rules say. The wheel scrolls the view under the mouse; offsets are
// clamped every frame, so a resize that makes the viewport larger pulls the content back.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  public:
    WeakRef<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    /// Canvas units one wheel notch scrolls.
    float scrollSensitivity = 160;

    /// How far the content can move (content size - viewport size, at least 0), canvas units.
    Vec2 scrollRange() const;
    /// The current offset from the top-left, canvas units (x to the right, y down).
    Vec2 scrollOffset() const;
    /// Moves the content by (x right, y down) canvas units, clamped to the range.
    void ScrollBy(Vec2 delta);
    /// Scrolls so that a rectangle below the content (in screen pixels) is inside the viewport,
    /// as little as needed.
    void ScrollToShow(const Rect& screenRect);
    bool dragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void Update() override;
    void LateUpdate() override;

  private:
    RectTransform* Viewport() const;
    void Clamp();
    bool dragging_ = false;
};

}  // namespace engine

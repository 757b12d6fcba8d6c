#pragma once
// The rectangle of a UI object, laid out against its parent's rectangle.
//
// It sits beside the object's Transform. Units are canvas units: the 1080 x 1920 design
// resolution scaled to the screen by the root Canvas, whose Transform maps canvas units to
// screen pixels (bottom-left origin). So the world position of a UI object is its pivot in
// screen pixels, and moving the Transform moves the element.
//
// anchoredPosition and sizeDelta are the truth; the Transform's local x and y are derived:
//   local = parentRect.min + parentSize * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
//   size  = parentSize * (anchorMax - anchorMin) + sizeDelta
// Sync() writes that into the Transform. When the Transform was moved by other code since the
// last Sync (Transform::SetPosition, SetParent keeping the world placement), Sync first adopts
// that placement into anchoredPosition. A new parent with unchanged local values (SetParent
// without keeping the world placement) keeps anchoredPosition, so the element takes the same
// place in its new parent. Sizes follow parent sizes at once, so a window resize keeps the
// layout. The UI systems sync every element each frame; getters here sync on demand.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
  public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal, Vertical };

    /// Creates a UI object with a RectTransform under parent (local values kept; nullptr: a root).
    static RectTransform* Create(std::string name, Transform* parent = nullptr);

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    /// 0..1 of the own rectangle, (0,0) bottom left.
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    /// The pivot relative to the anchors' reference point, in canvas units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    /// Size beyond what the anchors span, in canvas units.
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);
    /// Lower-left corner relative to the lower-left anchor.
    Vec2 offsetMin() const;
    void SetOffsetMin(Vec2 v);
    /// Upper-right corner relative to the upper-right anchor.
    Vec2 offsetMax() const;
    void SetOffsetMax(Vec2 v);
    /// Anchors over the whole parent with no offsets.
    void StretchToParent();
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// The rectangle in its own space (canvas units): x, y is the lower-left corner relative to
    /// the pivot.
    Rect rect() const;
    Vec2 size() const;

    /// Corners in screen pixels (bottom-left origin): bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 corners[4]) const;
    /// Bounds of the corners in screen pixels, (0,0) at the bottom left.
    Rect screenRect() const;
    Vec2 screenCenter() const;
    /// syncChain false skips bringing the placement up to date first (the raycast does it once
    /// for all elements per frame).
    bool ContainsScreenPoint(Vec2 screenPoint, bool syncChain = true) const;

    /// The nearest Canvas at or above this object.
    Canvas* canvas() const;
    /// Screen pixels per canvas unit (the root canvas's scale factor; 1 outside any canvas).
    float canvasScale() const;

    /// Writes the layout into the Transform (see the top of this file).
    void Sync() const;
    /// Syncs the parents first, then this one, so world placement is current.
    void SyncChain() const;

    void Awake() override { Sync(); }

  private:
    RectTransform* parentRect() const;
    bool IsRootCanvas() const;
    Vec2 AnchorReference() const;
    void Changed(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchored, Vec2 sizeDelta);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchored_{};
    mutable Vec2 lastLocal_{};
    mutable bool synced_ = false;
};

}  // namespace engine

#pragma once
// Base of the components that place their children (grid, horizontal row). The UI layout pass
// calls SetLayout every frame, parents before children; children that are inactive or have no
// RectTransform take no place. A placed child is anchored to the parent's top-left corner with
// the size the group gives it.
#include <vector>

#include "engine/Component.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class RectTransform;

class LayoutGroup : public Component {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void SetLayout() = 0;

  protected:
    std::vector<RectTransform*> RectChildren() const;
    RectTransform* OwnRect() const;
    /// Offset from the top-left padding edge on an axis (0 x, 1 y downwards) for content of
    /// the required size, following childAlignment.
    float StartOffset(int axis, float requiredSpace) const;
    /// Places a child along an axis: pos from the left (axis 0) or top (axis 1) edge, in canvas units.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
};

}  // namespace engine

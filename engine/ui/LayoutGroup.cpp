/*
 * Shared arithmetic for layout components: collecting the children that count, finding where
 * aligned content begins, and pinning a child to the parent's left or top edge.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::vector<RectTransform*> LayoutGroup::RectChildren() const {
    std::vector<RectTransform*> out;
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        // Only the child's own active flag is tested. Children already marked for destruction give
        // up their place at once.
        if (!child->activeSelf() || child->IsDestroyRequested()) continue;
        if (RectTransform* rt = child->GetComponent<RectTransform>()) out.push_back(rt);
    }
    return out;
}

RectTransform* LayoutGroup::OwnRect() const {
    return GetComponent<RectTransform>();
}

float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
    RectTransform* own = OwnRect();
    Vec2 size = own ? own->size() : Vec2{};
    float available = axis == 0 ? size.x - padding.horizontal() : size.y - padding.vertical();
    float surplus = available - requiredSpace;
    float align = axis == 0 ? HorizontalAlignment(childAlignment) : VerticalAlignmentFromTop(childAlignment);
    // With width 500, padding 20 left and 30 right, and 250 required, the surplus is 200; a factor
    // of 0.5 gives 20 + 100 = 120. Content that is too large makes the surplus negative and can
    // start before the padding.
    return (axis == 0 ? padding.left : padding.top) + surplus * align;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top,
                                         pos, size);
}

}  // namespace engine

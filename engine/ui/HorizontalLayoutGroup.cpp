/*
 * Lays children out in one row by adding up their widths and gaps, then walking x from left to
 * right. Spare width is either shared out between the slots or left to StartOffset, which shifts
 * the row as one block.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void HorizontalLayoutGroup::SetLayout() {
    auto children = RectChildren();
    if (children.empty()) return;
    RectTransform* own = OwnRect();
    Vec2 size = own ? own->size() : Vec2{};
    float total = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* c : children) total += c->size().x;
    float available = size.x - padding.horizontal();
    float extra = 0;
    float x;
    if (childForceExpandWidth && available > total) {
        extra = (available - total) / static_cast<float>(children.size());
        x = padding.left;
    } else {
        x = StartOffset(0, total);
    }
    float innerHeight = size.y - padding.vertical();
    float alignY = VerticalAlignmentFromTop(childAlignment);
    float alignX = HorizontalAlignment(childAlignment);
    for (RectTransform* c : children) {
        Vec2 cs = c->size();
        // With two children 100 wide, no gap and 260 available, extra is 30; an alignment factor
        // of 0.5 puts a child 15 into its 130-wide slot.
        SetChildAlongAxis(c, 0, x + extra * alignX, cs.x);
        SetChildAlongAxis(c, 1, padding.top + (innerHeight - cs.y) * alignY, cs.y);
        x += cs.x + extra + spacing;
    }
}

}  // namespace engine

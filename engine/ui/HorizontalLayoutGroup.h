#pragma once
// Places children side by side from the left, each keeping its own size (the group does not
// control child sizes). The row is aligned in the padded rectangle by childAlignment; each
// child is aligned vertically the same way.
#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public LayoutGroup {
  public:
    /// Gap between neighbours, in canvas units.
    float spacing = 0;
    /// Spreads spare width evenly between the children's slots (sizes stay as they are).
    bool childForceExpandWidth = false;

    void SetLayout() override;
};

}  // namespace engine

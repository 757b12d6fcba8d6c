#pragma once
// Places children in a grid of equal cells, row by row from the top left. The block of cells
// is aligned inside the padded rectangle by childAlignment.
#include "engine/Math.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    /// Size of every cell, in canvas units.
    Vec2 cellSize{100, 100};
    /// Gap between columns (x) and rows (y), in canvas units.
    Vec2 spacing{0, 0};
    /// Flexible: as many columns (and rows) as fit the rectangle.
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    /// Columns and rows the children take with the current rectangle.
    void CellCounts(int childCount, int& columns, int& rows) const;
    void SetLayout() override;
};

}  // namespace engine

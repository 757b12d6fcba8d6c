/*
 * Places child rectangles in equal cells, row by row. SetLayout takes the column and row counts
 * from CellCounts, sizes the occupied block, asks StartOffset where it begins on each axis, then
 * sets every child's position and size.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

void GridLayoutGroup::CellCounts(int n, int& columns, int& rows) const {
    RectTransform* own = OwnRect();
    Vec2 size = own ? own->size() : Vec2{};
    int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = count;
        // The 0.001 keeps an exact quotient from rounding up: 6 children in 3 columns give 2 rows,
        // 7 give 3.
        rows = static_cast<int>(std::ceil(n / static_cast<float>(columns) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
        columns = static_cast<int>(std::ceil(n / static_cast<float>(rows) - 0.001f));
    } else {
        // One spacing more than the cells use: the last column and row need no trailing gap.
        float cw = cellSize.x + spacing.x, ch = cellSize.y + spacing.y;
        // With 320 inside the padding, cells of 100 and spacing 10: 330 / 110 gives 3 columns.
        columns = cw > 0 ? std::max(1, static_cast<int>(std::floor(
                                           (size.x - padding.horizontal() + spacing.x + 0.001f) / cw)))
                         : 1;
        rows = ch > 0 ? std::max(1, static_cast<int>(
                                        std::floor((size.y - padding.vertical() + spacing.y + 0.001f) / ch)))
                      : 1;
    }
    // No children would give 0 here, and SetLayout divides by columns.
    columns = std::max(1, columns);
    rows = std::max(1, rows);
}

void GridLayoutGroup::SetLayout() {
    auto children = RectChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int columns, rows;
    CellCounts(n, columns, rows);
    // Only occupied columns count towards the aligned block: 2 children in 5 columns span two
    // cells and one gap.
    int usedColumns = std::clamp(columns, 1, n);
    int usedRows = std::clamp(rows, 1, static_cast<int>(std::ceil(n / static_cast<float>(columns))));
    float requiredX = usedColumns * cellSize.x + (usedColumns - 1) * spacing.x;
    float requiredY = usedRows * cellSize.y + (usedRows - 1) * spacing.y;
    float startX = StartOffset(0, requiredX), startY = StartOffset(1, requiredY);
    for (int i = 0; i < n; ++i) {
        // With 3 columns, child 4 lands in column 1, row 1.
        int cx = i % columns, cy = i / columns;
        SetChildAlongAxis(children[i], 0, startX + (cellSize.x + spacing.x) * cx, cellSize.x);
        SetChildAlongAxis(children[i], 1, startY + (cellSize.y + spacing.y) * cy, cellSize.y);
    }
}

}  // namespace engine

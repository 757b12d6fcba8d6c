#pragma once
// Outlines of a set of unit cells: the boundary of their union as closed loops of cell corners.
//
// Each loop keeps the cells on its left: outer outlines run counter-clockwise, the rims of holes
// clockwise. Corners where the outline runs straight on are dropped, so a row of 20 cells is one
// rectangle of 4 corners. Where cells meet only at a corner, loops turn round their own solid
// cell: two solid cells touching diagonally get separate loops, and two holes touching diagonally
// share one rim that passes that corner twice (touching itself there, never crossing). Either
// way each corner's neighbours in its loop belong to the same solid cell, which is what Box2D's
// ghost vertices need to smooth the corner correctly.
#include <set>
#include <utility>
#include <vector>

namespace engine {

class TileOutline {
  public:
    struct Corner {
        int x = 0, y = 0;
        constexpr bool operator==(const Corner&) const = default;
    };
    using Loop = std::vector<Corner>;

    /// Cells are (x, y): the unit square from (x, y) to (x + 1, y + 1). Loops come out in a fixed
    /// order (by their lowest, then leftmost edge) so builds are repeatable.
    static std::vector<Loop> Build(const std::set<std::pair<int, int>>& cells);
    /// Twice the signed area of a loop: positive for counter-clockwise.
    static long long TwiceSignedArea(const Loop& loop);
};

}  // namespace engine

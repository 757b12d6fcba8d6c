// Tile outlines: how solid cells become chain loops (counts, corners, winding).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/TileOutline.h"

using engine::TileOutline;

namespace {

// '#' is a solid cell; the first text row is the top row of cells.
std::set<std::pair<int, int>> Cells(const std::vector<std::string>& rows) {
    std::set<std::pair<int, int>> cells;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t x = 0; x < rows[r].size(); ++x)
            if (rows[r][x] == '#') cells.insert({static_cast<int>(x), static_cast<int>(rows.size() - 1 - r)});
    return cells;
}

struct OutlineCase {
    const char* name;
    std::vector<std::string> rows;
    // Per loop, in build order: corner count and twice the signed area (positive: counter-clockwise).
    std::vector<std::pair<size_t, long long>> loops;
};

class TileOutlineTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(TileOutlineTest, LoopsKeepSolidCellsOnTheirLeft) {
    const OutlineCase& c = GetParam();
    auto loops = TileOutline::Build(Cells(c.rows));
    ASSERT_EQ(loops.size(), c.loops.size());
    for (size_t i = 0; i < loops.size(); ++i) {
        EXPECT_EQ(loops[i].size(), c.loops[i].first) << "loop " << i;
        EXPECT_EQ(TileOutline::TwiceSignedArea(loops[i]), c.loops[i].second) << "loop " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TileOutlineTest,
    ::testing::Values(OutlineCase{"Empty", {}, {}}, OutlineCase{"OneCell", {"#"}, {{4, 2}}},
                      // Twenty tiles in a row are one rectangle: no corner, no seam along the wall.
                      OutlineCase{"RowOfTwenty", {"####################"}, {{4, 40}}},
                      OutlineCase{"LShape", {"#.", "##"}, {{6, 6}}},
                      // A walled arena: the outer outline counter-clockwise, the rim of the hole clockwise.
                      OutlineCase{"Ring", {"#####", "#...#", "#####"}, {{4, 30}, {4, -6}}},
                      // An island inside the hole gets a loop of its own.
                      OutlineCase{"IslandInHole",
                                  {"#####", "#...#", "#.#.#", "#...#", "#####"},
                                  {{4, 50}, {4, -18}, {4, 2}}},
                      // Cells touching only at a corner: two simple loops, not a figure eight.
                      OutlineCase{"DiagonalPair", {".#", "#."}, {{4, 2}, {4, 2}}},
                      // Holes touching at a corner share one rim through that corner (turning round the solid
                      // cells there), which touches itself at the corner but never crosses.
                      OutlineCase{"DiagonalHoles", {"####", "#.##", "##.#", "####"}, {{4, 32}, {8, -4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TileOutline, CornersOfARowAreItsFourEnds) {
    auto loops = TileOutline::Build(Cells({"###"}));
    ASSERT_EQ(loops.size(), 1u);
    std::vector<TileOutline::Corner> expected{{0, 0}, {3, 0}, {3, 1}, {0, 1}};
    EXPECT_EQ(loops[0], expected);
}

TEST(TileOutline, EveryCellEdgeOnTheBoundaryIsCoveredOnce) {
    // A ragged board with a hole, an island and diagonal contacts: the outline's total length
    // must equal the number of cell sides that face an empty cell.
    auto cells = Cells({"########", "#..#...#", "#.#.##.#", "#..#...#", "##.....#", "########"});
    long long faces = 0;
    for (auto [x, y] : cells)
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (!cells.count({x + dx, y + dy})) ++faces;
    long long length = 0;
    for (auto& loop : TileOutline::Build(cells))
        for (size_t i = 0; i < loop.size(); ++i) {
            auto a = loop[i], b = loop[(i + 1) % loop.size()];
            length += std::abs(a.x - b.x) + std::abs(a.y - b.y);
        }
    EXPECT_EQ(length, faces);
}

}  // namespace

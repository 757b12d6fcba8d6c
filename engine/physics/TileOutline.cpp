#include "engine/physics/TileOutline.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace engine {

namespace {

// Edge directions, counter-clockwise: a left turn is (d + 1) % 4.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, 1, 0, -1};

// Ordered by y, then x, so loops start at their lowest, leftmost corner.
using Key = std::pair<int, int>;  // (y, x)

}  // namespace

std::vector<TileOutline::Loop> TileOutline::Build(const std::set<std::pair<int, int>>& cells) {
    auto solid = [&](int x, int y) { return cells.count({x, y}) > 0; };
    // Outgoing boundary edges per corner, as a bit set of directions. Each edge has its cell on
    // its left.
    std::map<Key, uint8_t> out;
    for (auto [x, y] : cells) {
        if (!solid(x, y - 1)) out[{y, x}] |= 1 << 0;          // bottom, running +x
        if (!solid(x + 1, y)) out[{y, x + 1}] |= 1 << 1;      // right, running +y
        if (!solid(x, y + 1)) out[{y + 1, x + 1}] |= 1 << 2;  // top, running -x
        if (!solid(x - 1, y)) out[{y + 1, x}] |= 1 << 3;      // left, running -y
    }
    // Every corner has as many edges in as out; only where two cells meet diagonally are there
    // two of each. Choosing the left turn there pairs each incoming edge with exactly one
    // outgoing edge, so the edges fall into cycles and each cycle is one loop.
    auto next = [&](Key corner, int dir) {
        auto it = out.find(corner);
        uint8_t bits = it == out.end() ? 0 : it->second;
        for (int turn : {1, 0, 3}) {
            int d = (dir + turn) % 4;
            if (bits & (1 << d)) return d;
        }
        return -1;  // unreachable for a well-formed edge set
    };
    std::map<Key, uint8_t> visited;
    std::vector<Loop> loops;
    for (auto& [startCorner, bits] : out) {
        for (int startDir = 0; startDir < 4; ++startDir) {
            if (!(bits & (1 << startDir)) || (visited[startCorner] & (1 << startDir))) continue;
            std::vector<Corner> corners;
            std::vector<int> dirs;
            Key corner = startCorner;
            int dir = startDir;
            do {
                visited[corner] |= static_cast<uint8_t>(1 << dir);
                corners.push_back({corner.second, corner.first});
                dirs.push_back(dir);
                corner = {corner.first + kDy[dir], corner.second + kDx[dir]};
                dir = next(corner, dir);
            } while (dir >= 0 && !(corner == startCorner && dir == startDir));
            // Keep only the corners where the outline turns.
            Loop loop;
            const size_t n = corners.size();
            for (size_t i = 0; i < n; ++i) {
                int in = dirs[(i + n - 1) % n];
                if (in != dirs[i]) loop.push_back(corners[i]);
            }
            if (loop.size() >= 3) loops.push_back(std::move(loop));
        }
    }
    return loops;
}

long long TileOutline::TwiceSignedArea(const Loop& loop) {
    long long sum = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const Corner& p = loop[i];
        const Corner& q = loop[(i + 1) % loop.size()];
        sum += static_cast<long long>(p.x) * q.y - static_cast<long long>(q.x) * p.y;
    }
    return sum;
}

}  // namespace engine

/*
 * Turns the solid cells of the Tilemap on the same object into one-sided Box2D chain loops, and
 * answers point queries from the same set of cells. BuildShapes records which map and version it
 * read, and ShapesStale compares that record with the current map. ContainsPoint looks in the
 * cells gathered by the last build, so an edit to the map shows in its answers only after the next
 * build.
 */
#include "engine/physics/TilemapCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/TileOutline.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

Tilemap* TilemapCollider2D::map() const {
    return GetComponent<Tilemap>();
}

bool TilemapCollider2D::ShapesStale() const {
    const Tilemap* m = map();
    // With no map both then and now the two pointers are null and equal, so an object without a
    // map is not rebuilt again and again.
    return m != builtFrom_ || (m && m->version() != builtVersion_);
}

void TilemapCollider2D::BuildShapes(const Affine2D& toBody, ShapeList& out) {
    const Tilemap* m = map();
    // Recorded before the early returns, so a missing map or a bad cell size also counts as built
    // and stays so until the map or its version changes.
    builtFrom_ = m;
    builtVersion_ = m ? m->version() : 0;
    outlineCount_ = 0;
    solidCells_.clear();
    if (!m) {
        WarnOnce("there is no Tilemap on the object; it collides with nothing");
        return;
    }
    const float cw = m->cellSize.x, ch = m->cellSize.y;
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!(cw > 0) || !(ch > 0) || !std::isfinite(cw) || !std::isfinite(ch)) {
        WarnOnce("the tile map's cell size must be positive; it collides with nothing");
        return;
    }
    for (const auto& [cell, tile] : m->cells())
        if (tile && tile->solid()) solidCells_.insert({cell.x, cell.y});
    // A mirrored placement turns every loop round, which would put the colliding side of each
    // chain inside the walls.
    const bool mirrored = toBody.Determinant() < 0;
    const Vec2 o = offset();
    bool tooSmall = false;
    for (const TileOutline::Loop& loop : TileOutline::Build(solidCells_)) {
        std::vector<b2Vec2> v;
        v.reserve(loop.size());
        for (const TileOutline::Corner& c : loop) {
            // Corners count in cells: with 0.5 x 0.5 cells and an offset of (1, 0), corner (3, 2)
            // becomes (2.5, 1) before toBody is applied.
            Vec2 p = toBody.Apply({c.x * cw + o.x, c.y * ch + o.y});
            v.push_back({p.x, p.y});
        }
        if (mirrored) std::reverse(v.begin(), v.end());
        // Box2D asserts on chain corners closer than its linear slop (a near-zero scale).
        bool ok = true;
        for (size_t i = 0; i < v.size() && ok; ++i) {
            const b2Vec2& a = v[i];
            // The modulo pairs the last corner with the first, so the closing edge is tested too.
            const b2Vec2& b = v[(i + 1) % v.size()];
            ok = std::isfinite(a.x) && std::isfinite(a.y) &&
                 b2DistanceSquared(a, b) > 4 * b2_linearSlop * b2_linearSlop;
        }
        if (!ok) {
            tooSmall = true;
            // Drops this loop alone; the others still get their chains.
            continue;
        }
        auto chain = std::make_unique<b2ChainShape>();
        chain->CreateLoop(v.data(), static_cast<int32>(v.size()));
        out.push_back(std::move(chain));
        ++outlineCount_;
    }
    if (tooSmall) {
        WarnOnce("the tiles are too small after scaling; some outlines collide with nothing");
    } else {
        ClearWarning();
    }
}

bool TilemapCollider2D::ContainsPoint(Vec2 point) const {
    if (!inWorld()) return false;
    const Tilemap* m = map();
    if (!m || !(m->cellSize.x > 0) || !(m->cellSize.y > 0)) return false;
    // On the map's own plane, so a tilted map still answers for what is drawn on it.
    Vec3 local = transform()->InverseTransformPoint({point.x, point.y, transform()->position().z});
    const Vec2 o = offset();
    // floor, not a plain cast, which rounds towards zero: with cells 1 wide, -0.3 must fall in
    // cell -1, not 0.
    const int cx = static_cast<int>(std::floor((local.x - o.x) / m->cellSize.x));
    const int cy = static_cast<int>(std::floor((local.y - o.y) / m->cellSize.y));
    return solidCells_.count({cx, cy}) > 0;
}

}  // namespace engine

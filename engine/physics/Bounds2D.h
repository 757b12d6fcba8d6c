#pragma once
// An axis-aligned box in world units (a collider's extent in the x-y plane).
#include "engine/Math.h"

namespace engine {

struct Bounds2D {
    Vec2 center;
    /// Half the size.
    Vec2 extents;

    Vec2 size() const { return extents * 2.f; }
    Vec2 min() const { return center - extents; }
    Vec2 max() const { return center + extents; }
    bool Contains(Vec2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    static Bounds2D FromMinMax(Vec2 lo, Vec2 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

}  // namespace engine

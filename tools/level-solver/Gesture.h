#pragma once
// Screen gestures of a shot and the play camera's mapping between screen pixels and the board.
//
// The aiming code measures a drag as the world distance between the point where the drag began
// and the point of release, both read through the play camera at the board's plane. The solver
// captures that mapping once from a real start of the level (the camera looks straight at the
// board, so it is affine) and lays gestures out with it, so the light boards it searches on and
// the full game see the same whole-pixel gestures. Header-only: the game's tests use it too.
#include <algorithm>
#include <cmath>

#include "engine/Math.h"
#include "engine/render/Camera.h"

namespace levelsolver {

/// Affine map from screen pixels to the board plane: world = origin + ax * x + ay * y.
struct ScreenMap {
    engine::Vec2 origin{0, 0};
    engine::Vec2 ax{1, 0};
    engine::Vec2 ay{0, 1};

    engine::Vec2 ToWorld(engine::Vec2 s) const { return origin + ax * s.x + ay * s.y; }
    engine::Vec2 ToScreen(engine::Vec2 w) const {
        engine::Vec2 d = w - origin;
        float det = ax.x * ay.y - ax.y * ay.x;
        if (det == 0) return {0, 0};
        return {(d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det};
    }
    /// World units per pixel along the screen's x axis.
    float UnitsPerPixel() const { return std::hypot(ax.x, ax.y); }

    /// The mapping of `cam` at the z = 0 plane.
    static ScreenMap Of(const engine::Camera& cam) {
        auto at = [&](float x, float y) {
            engine::Vec3 w = cam.ScreenToWorldPoint({x, y, 0});
            return engine::Vec2{w.x, w.y};
        };
        ScreenMap m;
        m.origin = at(0, 0);
        // Long baselines keep the float error per pixel small.
        m.ax = (at(1000, 0) - m.origin) * 0.001f;
        m.ay = (at(0, 1000) - m.origin) * 0.001f;
        return m;
    }
};

/// The screen points of a drag: press, the point where the drag begins, the release.
struct Gesture {
    engine::Vec2 press, begin, release;
};

/// The aiming code's limit per axis, in world units.
constexpr float kDragLimit = 6;

/// The drag the aiming code measures for a gesture.
inline engine::Vec2 MeasuredDrag(const ScreenMap& map, const Gesture& g) {
    engine::Vec2 raw = map.ToWorld(g.release) - map.ToWorld(g.begin);
    return {std::clamp(raw.x, -kDragLimit, kDragLimit), std::clamp(raw.y, -kDragLimit, kDragLimit)};
}

/// Lays a drag of `drag` world units out on a width x height screen: centred, so that the longest
/// drag that fits stays inside the screen; the first `threshold` pixels go before the measured
/// part, in the drag's direction. Points are whole pixels, as a finger or an input script gives
/// them, so the drag measured in play differs from `drag` by up to a pixel's worth.
inline Gesture LayOut(const ScreenMap& map, engine::Vec2 drag, float threshold, int width, int height) {
    Gesture g;
    engine::Vec2 centre{width * 0.5f, height * 0.5f};
    engine::Vec2 c0 = map.ToWorld(centre);
    engine::Vec2 span = map.ToScreen(c0 + drag) - centre;
    float len = std::sqrt(span.x * span.x + span.y * span.y);
    engine::Vec2 dir = len > 0 ? engine::Vec2{span.x / len, span.y / len} : engine::Vec2{0, 1};
    engine::Vec2 lead{dir.x * threshold, dir.y * threshold};
    auto round = [](engine::Vec2 p) { return engine::Vec2{std::round(p.x), std::round(p.y)}; };
    g.press = round(centre - (span + lead) * 0.5f);
    g.begin = round(g.press + lead);
    g.release = round(map.ToScreen(map.ToWorld(g.begin) + drag));
    return g;
}

/// Whether the press and the release stay `margin` pixels inside the screen.
inline bool OnScreen(const Gesture& g, int width, int height, float margin = 4) {
    for (engine::Vec2 p : {g.press, g.release})
        if (p.x < margin || p.y < margin || p.x > width - margin || p.y > height - margin) return false;
    return true;
}

}  // namespace levelsolver

/*
 * Shifts this object's local position so that the board fits into, and is centred in, the screen
 * area left between the interface edges. Fit runs in every LateUpdate and combines two results:
 * FreeArea, in screen pixels, and BoardBounds, in world units. The tilemaps' bounds are cached
 * between frames, while the pieces are added anew each time. Without a camera the position is left
 * alone; without a board or with unusable framing values it goes back to zero.
 */
#include "game/PlayAreaFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/ui/RectTransform.h"

using engine::Rect;
using engine::Vec3;

namespace {
// Starts inside out, so the first point added sets all four sides and an Extent without points
// counts as empty.
struct Extent {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
    bool empty() const { return x0 > x1 || y0 > y1; }
    void Add(Vec3 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};
}  // namespace

bool PlayAreaFit::BoardBounds(Rect& out) const {
    Extent e;
    if (engine::GameObject* b = board.Get()) {
        std::vector<engine::Tilemap*> maps = b->GetComponentsInChildren<engine::Tilemap>();
        // The layers' cells rarely change after the level is built: their versions and the
        // board's placement tell when the bounds must be measured again.
        unsigned long signature = maps.size();
        for (engine::Tilemap* map : maps) signature = signature * 31 + map->version() + map->GetInstanceID();
        const Placement placement{b->transform()->position(), b->transform()->rotation(),
                                  b->transform()->lossyScale()};
        if (cacheValid_ && signature == cacheSignature_ && placement == cachePlacement_) {
            e = {cacheBounds_.x, cacheBounds_.y, cacheBounds_.x + cacheBounds_.width,
                 cacheBounds_.y + cacheBounds_.height};
            // Clearing the list skips both the measuring loop and the cache update below.
            maps.clear();
        } else {
            cacheSignature_ = signature;
            cachePlacement_ = placement;
            // Stays false until a measurement yields bounds, so a board without tiles is measured
            // again in every frame.
            cacheValid_ = false;
        }
        for (engine::Tilemap* map : maps) {
            if (map->tileCount() == 0) continue;
            engine::BoundsInt cells = map->cellBounds();
            Vec3 lo = map->CellToLocal(cells.position);
            Vec3 hi = map->CellToLocal({cells.xMax(), cells.yMax(), cells.zMin()});
            engine::Transform* t = map->transform();
            // All four corners are needed for a rotated layer: at 45 degrees, the corners (0, 0)
            // and (1, 1) of a unit square land on the same x and would give no width.
            for (Vec3 corner :
                 {Vec3{lo.x, lo.y, 0}, Vec3{hi.x, lo.y, 0}, Vec3{lo.x, hi.y, 0}, Vec3{hi.x, hi.y, 0}})
                e.Add(t->TransformPoint(corner));
        }
        // Stored before the pieces are added, so a piece that moves away does not leave the cached
        // bounds stretched.
        if (!maps.empty() && !e.empty()) {
            cacheBounds_ = {e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0};
            cacheValid_ = true;
        }
    }
    if (e.empty()) return false;  // pieces alone are no board
    // A piece counts as a single point, its position, without its size.
    for (const auto& piece : pieces)
        if (engine::GameObject* go = piece.Get()) e.Add(go->transform()->position());
    out = {e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0};
    return true;
}

Rect PlayAreaFit::FreeArea() const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    float top = h, bottom = 0, scale = 0;
    for (const auto& ref : topEdges)
        if (engine::RectTransform* rt = ref.Get()) {
            // Screen y grows upwards, so an upper element limits the area with its lower edge, and
            // a lower element with its y plus height.
            top = std::min(top, rt->screenRect().y);
            scale = rt->canvasScale();
        }
    for (const auto& ref : bottomEdges)
        if (engine::RectTransform* rt = ref.Get()) {
            Rect r = rt->screenRect();
            bottom = std::max(bottom, r.y + r.height);
            scale = rt->canvasScale();
        }
    // With no interface edge to ask, the scale assumes a canvas 1920 units high: a 960 pixel
    // window gives 0.5.
    if (scale <= 0) scale = h / 1920.f;
    const float m = margin * scale;
    Rect free{m, bottom + m, w - 2 * m, top - bottom - 2 * m};
    if (free.width <= 0 || free.height <= 0) free = {0, 0, w, h};  // interface bigger than the window
    return free;
}

void PlayAreaFit::Fit() {
    engine::Camera* cam = camera.Get();
    if (!cam) return;
    freeArea_ = FreeArea();
    Rect bounds;
    engine::Transform* camT = cam->transform();
    const float distance = -camT->localPosition().z;  // the framing distance the pan and zoom keep
    const float size = cam->orthographicSize;
    const float screenH = static_cast<float>(engine::Screen::height());
    const float screenW = static_cast<float>(engine::Screen::width());
    // Written as !(x > 0) so that NaN is caught as well.
    if (!BoardBounds(bounds) || !(size > 0) || !(distance > 0) || screenH <= 0) {
        transform()->SetLocalPosition({0, 0, 0});
        return;
    }
    // Pixels per world unit at the level's framing, and the most the free area allows.
    const float framed = screenH / (2 * size);
    // Starting from the level's framing means the board is shrunk when needed but never enlarged.
    // Size 5 on a 1000 pixel high screen gives 100 pixels per unit; a board 12 units wide in 900
    // free pixels lowers that to 75, so backOff is 4/3 and a distance of 12 gives z = -4.
    float fitted = framed;
    if (bounds.width > 0) fitted = std::min(fitted, freeArea_.width / bounds.width);
    if (bounds.height > 0) fitted = std::min(fitted, freeArea_.height / bounds.height);
    const float backOff = framed / fitted;  // >= 1
    // The board's centre goes to the free area's centre.
    const float cx = bounds.x + bounds.width / 2, cy = bounds.y + bounds.height / 2;
    // Offset of the free area's centre from the screen's centre, in pixels. Dividing by fitted
    // turns it into world units, and subtracting it shifts the view the opposite way: 75 pixels up
    // at 75 pixels per unit gives cy - 1.
    const float fx = freeArea_.x + freeArea_.width / 2 - screenW / 2;
    const float fy = freeArea_.y + freeArea_.height / 2 - screenH / 2;
    transform()->SetLocalPosition({cx - fx / fitted, cy - fy / fitted, -(backOff - 1) * distance});
}

void PlayAreaFit::LateUpdate() {
    // Repeated every frame, so a resized window or a moved piece is picked up without a
    // notification.
    Fit();
}

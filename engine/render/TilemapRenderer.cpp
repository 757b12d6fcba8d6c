/*
 * Draws the tile map of the same object in two stages. Rebuild turns the occupied cells into local
 * rectangles grouped by texture, and Draw keeps using that cache until the map's instance id or
 * version changes. Draw then projects the corners to pixels, leaves out cells that are invisible
 * or off screen, and sends one geometry batch for each group that has something left.
 */
#include "engine/render/TilemapRenderer.h"

#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

void TilemapRenderer::Rebuild(const Tilemap& map) {
    groups_.clear();
    for (const auto& [cell, tile] : map.cells()) {
        if (!tile || !tile->sprite) continue;
        const SpritePtr& sprite = tile->sprite;
        Group* group = nullptr;
        // Two sprite objects with the same file path share a batch. Empty paths are not compared,
        // since that would merge unrelated sprites under one texture.
        for (Group& gr : groups_)
            if (gr.sprite == sprite || (!sprite->path.empty() && gr.sprite->path == sprite->path)) {
                group = &gr;
                break;
            }
        if (!group) {
            groups_.push_back({sprite, {}});
            group = &groups_.back();
        }
        Cell c;
        c.centre = map.GetCellCenterLocal(cell);
        Vec2 size = sprite->size();
        // One side of zero or less replaces both, so the picture fills the cell.
        if (size.x <= 0 || size.y <= 0) size = {map.cellSize.x, map.cellSize.y};
        // The pivot is a fraction of the size: centre 2.5, pivot 0.5 and size 1 give a rectangle
        // from 2 to 3.
        c.min = {c.centre.x - sprite->pivot.x * size.x, c.centre.y - sprite->pivot.y * size.y};
        c.max = c.min + size;
        // The renderer's own colour is left for Draw, so changing it needs no rebuild.
        Color a = tile->color, b = map.color;
        c.color = {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
        group->cells.push_back(c);
    }
    builtVersion_ = map.version();
    builtFor_ = map.GetInstanceID();
    built_ = true;
}

void TilemapRenderer::Draw(Graphics& g, const Camera& camera) {
    drawnCells_ = 0;
    const Tilemap* map = GetComponent<Tilemap>();
    if (!map) return;
    // The version alone is not enough, because another Tilemap could carry the same number.
    if (!built_ || builtFor_ != map->GetInstanceID() || builtVersion_ != map->version()) Rebuild(*map);
    if (groups_.empty()) return;

    const Camera::Projection proj = camera.projection();
    const Mat4 m = transform()->localToWorldMatrix();
    // Corners go to whole pixels of the target being drawn (the glow pass draws at a fraction of
    // the frame's size through the renderer's scale): neighbouring cells then share their edges
    // exactly there too, with neither gaps nor doubled columns, which would show as seams.
    float snapX = 1, snapY = 1;
    SDL_RenderGetScale(g.sdl(), &snapX, &snapY);
    // Written as a negated test so that NaN is replaced too. The scale is a divisor below.
    if (!(snapX > 0)) snapX = 1;
    if (!(snapY > 0)) snapY = 1;
    for (const Group& group : groups_) {
        vertices_.clear();
        indices_.clear();
        for (const Cell& c : group.cells) {
            Color tint{c.color.r * color.r, c.color.g * color.g, c.color.b * color.b, c.color.a * color.a};
            if (tint.a <= 0) continue;
            const Vec3 local[4] = {{c.min.x, c.min.y, c.centre.z},
                                   {c.max.x, c.min.y, c.centre.z},
                                   {c.min.x, c.max.y, c.centre.z},
                                   {c.max.x, c.max.y, c.centre.z}};
            // With a scale of 0.5, pixel 101 is 50.5 target pixels, which rounds to 51 and goes
            // back to 102.
            SDL_FPoint q[4];
            float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
            bool usable = true;
            for (int i = 0; i < 4 && usable; ++i) {
                Vec3 p = proj.ToPixels(m.MultiplyPoint(local[i]));
                // In perspective, one corner at or behind the camera drops the whole cell instead
                // of clipping it. The loop stops there, and the corners left unset are not used.
                usable = (proj.orthographic || p.z > 0) && std::isfinite(p.x) && std::isfinite(p.y);
                // Whole pixels: neighbouring cells share their edges exactly, with no seams.
                q[i] = {std::round(p.x * snapX) / snapX, std::round(p.y * snapY) / snapY};
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            // The test uses the unrounded bounds, and a cell that merely touches the edge of the
            // view is left out.
            if (!usable || maxX <= 0 || maxY <= 0 || minX >= proj.width || minY >= proj.height) continue;
            Graphics::AppendQuad(vertices_, indices_, q, Graphics::ToSDL(tint));
            ++drawnCells_;
        }
        if (vertices_.empty()) continue;
        g.DrawGeometry(g.TextureOf(*group.sprite), vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()), blend);
    }
}

}  // namespace engine

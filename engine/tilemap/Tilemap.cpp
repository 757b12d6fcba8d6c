/*
 * Keeps a sparse map of cells to tiles, along with the object each tile may ask for. SetTile and
 * ClearAllTiles are the editing paths: both keep the tile map and the instance map in step and
 * raise the version that caches compare against. The conversions go through the cell size and then
 * the object's transform.
 */
#include "engine/tilemap/Tilemap.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

void Tilemap::SetTile(Vector3Int cell, TilePtr tile) {
    auto old = cells_.find(cell);
    if (old != cells_.end() && old->second != tile) RemoveInstance(cell);
    // Worked out before the write below, because old points at the entry about to be overwritten.
    // Setting the same tile again keeps its existing object.
    const bool fresh = tile && (old == cells_.end() || old->second != tile);
    if (tile) {
        cells_[cell] = tile;
    } else {
        cells_.erase(cell);
    }
    if (fresh && tile->gameObject) {
        if (GameObject* go = Instantiate(tile->gameObject, {}, {}, transform())) {
            // Placed in the map's own axes: the object turns and moves with the map.
            go->transform()->SetLocalEulerAngles({0, 0, 0});
            go->transform()->SetLocalPosition(GetCellCenterLocal(cell));
            instances_[cell] = go;
        }
    }
    ++version_;
}

void Tilemap::RemoveInstance(Vector3Int cell) {
    auto it = instances_.find(cell);
    if (it == instances_.end()) return;
    // The object may already be gone by other means; its entry is dropped either way.
    if (GameObject* go = it->second.Get()) Destroy(go);
    instances_.erase(it);
}

GameObject* Tilemap::GetInstantiatedObject(Vector3Int cell) const {
    auto it = instances_.find(cell);
    return it == instances_.end() ? nullptr : it->second.Get();
}

TilePtr Tilemap::GetTile(Vector3Int cell) const {
    auto it = cells_.find(cell);
    return it == cells_.end() ? nullptr : it->second;
}

SpritePtr Tilemap::GetSprite(Vector3Int cell) const {
    auto t = GetTile(cell);
    return t ? t->sprite : nullptr;
}

void Tilemap::ClearAllTiles() {
    while (!instances_.empty()) RemoveInstance(instances_.begin()->first);
    cells_.clear();
    ++version_;
}

BoundsInt Tilemap::cellBounds() const {
    if (cells_.empty()) return {};
    Vector3Int lo{INT_MAX, INT_MAX, INT_MAX}, hi{INT_MIN, INT_MIN, INT_MIN};
    for (auto& [c, t] : cells_) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    // The +1 makes the upper side exclusive: cells from x = -2 to 3 give size 6 and xMax 4.
    return {lo, {hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1}};
}

Vec3 Tilemap::CellToLocal(Vector3Int c) const {
    return {c.x * cellSize.x, c.y * cellSize.y, c.z * cellSize.z};
}

Vec3 Tilemap::GetCellCenterLocal(Vector3Int c) const {
    return CellToLocal(c) + Vec3{cellSize.x * 0.5f, cellSize.y * 0.5f, 0};
}

Vec3 Tilemap::GetCellCenterWorld(Vector3Int c) const {
    return transform()->TransformPoint(GetCellCenterLocal(c));
}

Vector3Int Tilemap::WorldToCell(Vec3 world) const {
    Vec3 l = transform()->InverseTransformPoint(world);
    // Floor rather than a plain cast, which rounds towards zero: -0.5 belongs to cell -1, not 0. A
    // size of 0 gives cell 0 instead of a division by zero.
    auto cellOf = [](float v, float size) { return size > 0 ? static_cast<int>(std::floor(v / size)) : 0; };
    return {cellOf(l.x, cellSize.x), cellOf(l.y, cellSize.y), 0};
}

}  // namespace engine

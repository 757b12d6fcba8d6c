#pragma once
// Tile maps: integer cells holding tiles, one cell per world unit (before the object's scale).
//
// Cells are kept in (z, y, x) order, which is also the order cell-by-cell walks within
// cellBounds() visit them: x fastest, then y, then z.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/render/Sprite.h"

namespace engine {

struct Vector3Int {
    int x = 0, y = 0, z = 0;
    constexpr bool operator==(const Vector3Int&) const = default;
    constexpr auto operator<=>(const Vector3Int& o) const {
        return std::tie(z, y, x) <=> std::tie(o.z, o.y, o.x);
    }
};

/// Inclusive-exclusive box of cells: position is the minimum corner, size the extent.
struct BoundsInt {
    Vector3Int position;
    Vector3Int size;
    int xMin() const { return position.x; }
    int yMin() const { return position.y; }
    int zMin() const { return position.z; }
    int xMax() const { return position.x + size.x; }
    int yMax() const { return position.y + size.y; }
    int zMax() const { return position.z + size.z; }
    bool Contains(Vector3Int c) const {
        return c.x >= xMin() && c.x < xMax() && c.y >= yMin() && c.y < yMax() && c.z >= zMin() &&
               c.z < zMax();
    }
};

/// How a tile collides: None tiles are only drawn; Grid tiles fill their whole cell.
enum class TileColliderType { None, Sprite, Grid };

/// A tile asset: named exactly like its sprite.
class Tile {
  public:
    std::string name;
    SpritePtr sprite;
    Color color = Color::white();
    TileColliderType colliderType = TileColliderType::None;
    /// Made at every cell that holds the tile, as a child of the tile map at the cell's centre, and
    /// destroyed with the cell's tile: pieces that act (triggers) rather than only being drawn.
    Prefab gameObject;
    bool solid() const { return colliderType != TileColliderType::None; }
};

using TilePtr = std::shared_ptr<Tile>;

class Tilemap : public Component {
  public:
    /// Puts a tile in a cell; nullptr empties the cell.
    void SetTile(Vector3Int cell, TilePtr tile);
    TilePtr GetTile(Vector3Int cell) const;
    bool HasTile(Vector3Int cell) const { return cells_.count(cell) > 0; }
    SpritePtr GetSprite(Vector3Int cell) const;
    void ClearAllTiles();
    int tileCount() const { return static_cast<int>(cells_.size()); }
    /// The smallest box holding every used cell (size 0 when empty).
    BoundsInt cellBounds() const;
    /// Used cells in (z, y, x) order.
    const std::map<Vector3Int, TilePtr>& cells() const { return cells_; }

    /// Size of a cell in local units (1 x 1).
    Vec3 cellSize{1, 1, 0};
    Color color = Color::white();
    /// Local position of a cell's lower-left corner and of its centre.
    Vec3 CellToLocal(Vector3Int cell) const;
    Vec3 GetCellCenterLocal(Vector3Int cell) const;
    Vec3 GetCellCenterWorld(Vector3Int cell) const;
    /// The cell containing a world position.
    Vector3Int WorldToCell(Vec3 world) const;

    /// Changes with every edit: colliders and renderers rebuild their caches when it moves.
    unsigned long version() const { return version_; }

    /// The object made for a cell's tile (Tile::gameObject), or nullptr.
    GameObject* GetInstantiatedObject(Vector3Int cell) const;

  private:
    void RemoveInstance(Vector3Int cell);

    std::map<Vector3Int, TilePtr> cells_;
    std::map<Vector3Int, WeakRef<GameObject>> instances_;
    unsigned long version_ = 0;
};

}  // namespace engine

#pragma once
// Collider of the solid tiles (Tile::solid()) of the Tilemap on the same object.
//
// Solid cells are merged into outlines, one Box2D chain loop each, so a ball rolling along a wall
// of many tiles meets one straight edge and never catches on the seams between tiles. Chains
// collide on one side only: every loop keeps the solid cells on its left (outer outlines run
// counter-clockwise, the rims of holes clockwise), so the colliding side faces the empty cells,
// whether the ball is outside a block or inside a walled arena. Solid cells touching only at a corner
// get separate loops. A mirrored transform (negative scale) is handled by reversing the loops.
//
// The outlines are rebuilt when the tile map's version changes or the object's scale changes;
// moving or turning the object only moves its body. All z layers of the map count.
#include <set>
#include <utility>

#include "engine/physics/Collider2D.h"

namespace engine {

class Tilemap;

class TilemapCollider2D : public Collider2D {
  public:
    /// Number of outline loops built last time (tests, tools).
    int outlineCount() const { return outlineCount_; }

  protected:
    /// True when the point lies in a solid cell.
    bool ContainsPoint(Vec2 point) const override;
    void BuildShapes(const Affine2D& toBody, ShapeList& out) override;
    bool ShapesStale() const override;

  private:
    Tilemap* map() const;

    const Tilemap* builtFrom_ = nullptr;
    unsigned long builtVersion_ = 0;
    int outlineCount_ = 0;
    std::set<std::pair<int, int>> solidCells_;
};

}  // namespace engine

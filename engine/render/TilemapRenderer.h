#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class Tilemap;

/// Draws the Tilemap on the same object: each cell's tile sprite at its natural size, centred
/// by its pivot on the cell's centre (a 64 px sprite at 64 pixels per unit fills a 1 x 1 cell;
/// a sprite without a size fills its cell). Colour: tile x tilemap x renderer.
///
/// The cells are gathered once per Tilemap::version() and grouped by texture; each frame only the
/// cells inside the camera's view are drawn, one geometry batch per texture.
class TilemapRenderer : public Renderer {
  public:
    Color color = Color::white();
    void Draw(Graphics& g, const Camera& camera) override;

    /// Cells drawn by the last Draw (after culling).
    int drawnCellCount() const { return drawnCells_; }

  private:
    struct Cell {
        Vec3 centre;    // local
        Vec2 min, max;  // local rectangle of the picture
        Color color;
    };
    struct Group {
        SpritePtr sprite;
        std::vector<Cell> cells;
    };
    void Rebuild(const Tilemap& map);

    std::vector<Group> groups_;
    unsigned long builtVersion_ = 0;
    int builtFor_ = 0;  // instance id of the Tilemap the cache was built from
    bool built_ = false;
    int drawnCells_ = 0;
    // Reused between frames to spare allocations.
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine

#pragma once
#include "engine/render/Renderer.h"

namespace engine {

/// Draws the Tilemap on the same object, each cell's tile sprite filling its cell.
class TilemapRenderer : public Renderer {
public:
    void Draw(Graphics& g, const Camera& camera) override;
};

}  // namespace engine

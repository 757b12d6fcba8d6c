#pragma once
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

/// Draws a sprite at its object's placement (position, rotation about z, scale).
class SpriteRenderer : public Renderer {
  public:
    SpritePtr sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;
    void Draw(Graphics& g, const Camera& camera) override;
};

}  // namespace engine

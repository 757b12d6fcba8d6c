#pragma once
// A sprite: a named picture with its size in world units. The pixels live in a PNG file and are
// loaded by the renderer on first use (see SpriteLibrary), so sprites can be created and compared
// in tests without a display.
#include <memory>
#include <string>

#include "engine/Math.h"

namespace engine {

class Sprite {
  public:
    std::string name;
    std::string path;                // PNG file; empty for a plain white rectangle
    int width = 0, height = 0;       // pixels
    float pixelsPerUnit = 100;       // world units: width / pixelsPerUnit
    Vec2 pivot{0.5f, 0.5f};          // 0..1 of the rectangle, (0,0) bottom left
    float border[4] = {0, 0, 0, 0};  // left, bottom, right, top in pixels (nine-slice UI sprites)
    /// What the art is for ("tile", "striker", "trail", "ui", "fx", ...); empty when unknown.
    std::string kind;
    /// Tiles only: whether a tile of this sprite is a wall.
    bool solid = false;
    /// Size of the physical body the art stands for, in world units; (0, 0) when the art does
    /// not say (pieces and strikers carry a glow margin, so the body is smaller than the picture).
    Vec2 body{};

    Vec2 size() const {
        return pixelsPerUnit > 0 ? Vec2{width / pixelsPerUnit, height / pixelsPerUnit} : Vec2{};
    }
};

using SpritePtr = std::shared_ptr<Sprite>;

/// A trail or line look: a texture strip and a tint. Named like its sprite.
class Material {
  public:
    std::string name;
    SpritePtr mainTexture;
    Color color = Color::white();
    /// Colours along a trail from its head to its tail.
    Color colorStart = Color::white();
    Color colorEnd = Color{1, 1, 1, 0};
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine

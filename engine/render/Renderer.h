#pragma once
// Base of everything a world camera draws. Renderers are drawn sorted by sortingOrder (then by
// creation order); each draws itself through Graphics in world units.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Graphics;
class Camera;

enum class BlendMode { Alpha, Additive };

class Renderer : public Component {
public:
    int sortingOrder = 0;
    /// Additive blending makes overlapping glows add up (walls, ball, target, trails).
    BlendMode blend = BlendMode::Alpha;
    virtual void Draw(Graphics& g, const Camera& camera) = 0;
};

}  // namespace engine

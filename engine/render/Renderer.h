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
    /// Additive blending makes overlapping glows add up; the glow
    /// pass blooms additive renderers only.
    BlendMode blend = BlendMode::Alpha;
    /// 0..31. A camera draws the renderer when bit `layer` of its cullingMask is set; code that
    /// draws some renderers itself (effects inside a UI panel) moves them to a layer of its own
    /// and calls Draw with a camera of its own.
    int layer = 0;
    /// How strongly an additive renderer blooms in the glow pass (0: not at all; dark floors
    /// usually glow less than walls).
    float glowIntensity = 1;
    virtual void Draw(Graphics& g, const Camera& camera) = 0;

    bool IsVisibleTo(const Camera& camera) const;
};

}  // namespace engine

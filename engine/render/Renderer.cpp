/*
 * Decides whether a camera draws a renderer; layers outside 0..31 are never visible.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Camera.h"

namespace engine {

bool Renderer::IsVisibleTo(const Camera& camera) const {
    if (layer < 0 || layer > 31) return false;
    return (camera.cullingMask >> layer) & 1u;
}

}  // namespace engine

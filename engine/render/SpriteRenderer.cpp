/*
 * Draws one sprite through Graphics using the object's world matrix, tint, blend mode and flips,
 * or nothing without a sprite.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/Transform.h"
#include "engine/render/Graphics.h"

namespace engine {

void SpriteRenderer::Draw(Graphics& g, const Camera& camera) {
    if (!sprite) return;
    g.DrawWorldSprite(camera, sprite.get(), transform()->localToWorldMatrix(), color, blend, flipX, flipY);
}

}  // namespace engine

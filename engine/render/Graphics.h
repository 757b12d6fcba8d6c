#pragma once
// Drawing primitives over the SDL renderer, used by world renderers (in world units, through a
// camera) and by the UI (in screen pixels, y down, as SDL uses).
#include <SDL.h>

#include "engine/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class Camera;

class Graphics {
public:
    explicit Graphics(SDL_Renderer* renderer) : renderer_(renderer) {}
    SDL_Renderer* sdl() const { return renderer_; }

    /// The texture of a sprite on this renderer (loaded and cached on first use); nullptr when
    /// the sprite has no readable file.
    SDL_Texture* TextureOf(const Sprite& sprite);

    // Screen space: rect in pixels, (0,0) top left.
    void DrawSprite(const Sprite* sprite, const SDL_FRect& rect, Color color, BlendMode blend = BlendMode::Alpha,
                    float angleDegrees = 0, bool flipX = false, bool flipY = false);
    /// Nine-slice: the sprite's borders keep their pixel size, the middle stretches.
    void DrawSliced(const Sprite* sprite, const SDL_FRect& rect, Color color, float borderScale = 1);
    /// Part of the sprite (0..1 fractions from the left and bottom), for fill bars.
    void DrawSpritePart(const Sprite* sprite, const SDL_FRect& rect, Color color, float fromX, float toX,
                        float fromY, float toY);
    void FillRect(const SDL_FRect& rect, Color color, BlendMode blend = BlendMode::Alpha);
    /// Arbitrary triangles (trails, particles, rotated quads); texture may be null.
    void DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, BlendMode blend);

    // World space through a camera.
    /// A sprite centred by its pivot at a world placement (rotation about z in degrees, scale).
    void DrawWorldSprite(const Camera& cam, const Sprite* sprite, const Mat4& localToWorld, Color color,
                         BlendMode blend, bool flipX = false, bool flipY = false);

private:
    SDL_Renderer* renderer_;
};

}  // namespace engine

#pragma once
// Drawing primitives over the SDL renderer, used by world renderers (in world units, through a
// camera) and by the UI (in screen pixels, y down, as SDL uses).
//
// Textures are cached per SDL renderer, keyed by the sprite's file, and loaded on first use; a
// sprite without a readable file draws as a plain rectangle of its size in its colour (the
// failure is logged once). The cache lives until the renderer is released (Display::Close).
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

struct GraphicsCache;  // per-renderer textures, defined with Graphics

class Graphics {
  public:
    explicit Graphics(SDL_Renderer* renderer);
    SDL_Renderer* sdl() const { return renderer_; }

    /// The texture of a sprite on this renderer (loaded and cached on first use); nullptr when
    /// the sprite has no readable file.
    SDL_Texture* TextureOf(const Sprite& sprite);

    // Screen space: rect in pixels, (0,0) top left. Angles turn counter-clockwise on screen
    // (like a rotation about z in the world), about the rect's centre.
    void DrawSprite(const Sprite* sprite, const SDL_FRect& rect, Color color,
                    BlendMode blend = BlendMode::Alpha, float angleDegrees = 0, bool flipX = false,
                    bool flipY = false);
    /// Nine-slice: the sprite's borders keep their pixel size (times borderScale), the middle
    /// stretches; borders shrink together when the rect is smaller than they are.
    void DrawSliced(const Sprite* sprite, const SDL_FRect& rect, Color color, float borderScale = 1);
    /// Part of the sprite (0..1 fractions from the left and bottom), for fill bars: rect is where
    /// the whole sprite would be, and the part is drawn at its own place inside it.
    void DrawSpritePart(const Sprite* sprite, const SDL_FRect& rect, Color color, float fromX, float toX,
                        float fromY, float toY);
    void FillRect(const SDL_FRect& rect, Color color, BlendMode blend = BlendMode::Alpha);
    /// Arbitrary triangles (trails, particles, rotated quads); texture may be null.
    void DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, BlendMode blend);
    /// Indexed triangles: three indices per triangle.
    void DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                      int indexCount, BlendMode blend);

    // World space through a camera.
    /// A sprite centred by its pivot at a world placement (rotation about z in degrees, scale).
    void DrawWorldSprite(const Camera& cam, const Sprite* sprite, const Mat4& localToWorld, Color color,
                         BlendMode blend, bool flipX = false, bool flipY = false);
    void DrawWorldSprite(const Camera::Projection& proj, const Sprite* sprite, const Mat4& localToWorld,
                         Color color, BlendMode blend, bool flipX = false, bool flipY = false);

    /// Appends a textured quad (corners in SDL pixels: bottom-left, bottom-right, top-left,
    /// top-right of the picture) to a vertex/index batch for one DrawGeometry call.
    static void AppendQuad(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices,
                           const SDL_FPoint corners[4], SDL_Color color, bool flipX = false,
                           bool flipY = false);

    /// Multiplies the red, green and blue of everything drawn from now on (the glow pass draws
    /// renderers at their glow intensity); 1 draws colours as given.
    void SetColorScale(float scale) { colorScale_ = std::max(scale, 0.f); }
    float colorScale() const { return colorScale_; }

    static SDL_Color ToSDL(Color c);
    static SDL_BlendMode ToSDL(BlendMode blend);

    /// An offscreen target texture of this renderer (the glow pass), kept in the same cache as
    /// the sprite textures and remade when the size changes; nullptr when targets are unsupported.
    /// `created` tells whether the texture is new (its pixels are undefined then).
    SDL_Texture* RenderTarget(int slot, int width, int height, bool* created = nullptr);

    /// A small white texture of this renderer, for untextured triangles.
    SDL_Texture* WhiteTexture();

    /// Copies, fills and geometry batches handed to SDL since the run started, counted at every
    /// SDL draw call of the engine (the diagnostics overlay shows the count per frame).
    static long drawCallCount() { return drawCalls_; }

    /// A map every tint goes through before it is drawn (a second palette); nullptr for none.
    /// Texture pixels are not mapped, only the colours they are drawn with (and text colours).
    using TintMap = Color (*)(Color);
    static void SetTintMap(TintMap map) { tintMap_ = map; }
    static Color MapTint(Color c) { return tintMap_ ? tintMap_(c) : c; }
    static void CountDrawCall() { ++drawCalls_; }

    /// Destroys every texture cached for the renderer. Call before destroying the renderer (a
    /// later renderer may get the same address).
    static void ReleaseRenderer(SDL_Renderer* renderer);
    /// Number of sprite textures (including failed loads) cached for a renderer.
    static int CachedTextureCount(SDL_Renderer* renderer);

  private:
    Color Scaled(Color c) const;
    void Modulate(SDL_Texture* tex, Color color, BlendMode blend);

    SDL_Renderer* renderer_;
    GraphicsCache* cache_;
    float colorScale_ = 1;
    std::vector<SDL_Vertex> scratch_;
    static inline long drawCalls_ = 0;
    static inline TintMap tintMap_ = nullptr;
};

}  // namespace engine

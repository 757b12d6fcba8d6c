#pragma once
// A picture that is not a packaged sprite: a surface made at run time (a downloaded picture, a
// video frame) or a sprite, showing the uvRect part of it.
#include <SDL.h>

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/video/RenderTexture.h"

namespace engine {

class RawImage : public Graphic {
  public:
    ~RawImage() override;

    /// Part of the picture shown: 0..1 fractions, (0,0) at its bottom left.
    Rect uvRect{0, 0, 1, 1};

    /// Shows a surface; the image keeps a share of it. Call MarkTextureDirty after changing its pixels.
    void SetTexture(std::shared_ptr<SDL_Surface> surface);
    /// Shows a sprite.
    void SetTexture(SpritePtr sprite);
    /// Shows a picture that changes at run time (a video player's target), as it is at each draw.
    void SetTexture(std::shared_ptr<RenderTexture> texture);
    void ClearTexture();
    /// Wraps a surface the caller made, freeing it with SDL_FreeSurface when the last share goes.
    static std::shared_ptr<SDL_Surface> AdoptSurface(SDL_Surface* surface);

    const std::shared_ptr<SDL_Surface>& surface() const { return surface_; }
    const SpritePtr& sprite() const { return sprite_; }
    const std::shared_ptr<RenderTexture>& renderTexture() const { return renderTexture_; }
    /// The surface's pixels changed: upload them again before the next draw.
    void MarkTextureDirty() { dirty_ = true; }
    /// Pixel size of what is shown (0 when nothing is).
    int textureWidth() const;
    int textureHeight() const;

    void Draw(UIDrawContext& ctx) override;
    void OnDestroy() override;

  private:
    void ReleaseTexture();
    std::shared_ptr<SDL_Surface> surface_;
    SpritePtr sprite_;
    std::shared_ptr<RenderTexture> renderTexture_;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* textureRenderer_ = nullptr;
    int texW_ = 0, texH_ = 0;
    bool dirty_ = true;
};

}  // namespace engine

/*
 * Shows a surface, a sprite or a render texture, cut to uvRect and tinted. The setters keep one
 * source at a time by resetting the other two. Sprites and render textures are drawn directly,
 * while a surface is uploaded inside Draw, where the renderer is at hand; dirty_ carries that
 * request over from the setter. texture_ holds the uploaded copy, and the renderer and size stored
 * beside it help decide whether it can be reused.
 */
#include "engine/ui/RawImage.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/render/Graphics.h"

namespace engine {

namespace {
Uint8 To8(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}
}  // namespace

// Textures are released in OnDestroy, while the renderer surely exists; one left over at
// deletion belongs to SDL's renderer, which frees it with itself.
RawImage::~RawImage() = default;

// The returned pointer takes over the surface and frees it with its last owner, so the caller must
// not free it as well. Null is accepted.
std::shared_ptr<SDL_Surface> RawImage::AdoptSurface(SDL_Surface* surface) {
    return std::shared_ptr<SDL_Surface>(surface, [](SDL_Surface* s) {
        if (s) SDL_FreeSurface(s);
    });
}

void RawImage::SetTexture(std::shared_ptr<SDL_Surface> surface) {
    surface_ = std::move(surface);
    sprite_.reset();
    renderTexture_.reset();
    // texture_ is kept on purpose: Draw can write the new pixels into it when size and format
    // match.
    dirty_ = true;
}

void RawImage::SetTexture(SpritePtr sprite) {
    sprite_ = std::move(sprite);
    surface_.reset();
    renderTexture_.reset();
    dirty_ = true;
}

void RawImage::SetTexture(std::shared_ptr<RenderTexture> texture) {
    renderTexture_ = std::move(texture);
    surface_.reset();
    sprite_.reset();
    // A render texture brings its own SDL texture, so the uploaded copy is no longer needed.
    ReleaseTexture();
}

void RawImage::ClearTexture() {
    surface_.reset();
    sprite_.reset();
    renderTexture_.reset();
    ReleaseTexture();
}

int RawImage::textureWidth() const {
    return surface_ ? surface_->w : sprite_ ? sprite_->width : renderTexture_ ? renderTexture_->width() : 0;
}
int RawImage::textureHeight() const {
    return surface_ ? surface_->h : sprite_ ? sprite_->height : renderTexture_ ? renderTexture_->height() : 0;
}

void RawImage::ReleaseTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureRenderer_ = nullptr;
    texW_ = texH_ = 0;
}

void RawImage::OnDestroy() {
    ReleaseTexture();
}

void RawImage::Draw(UIDrawContext& ctx) {
    Color c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    float u0 = std::clamp(uvRect.x, 0.f, 1.f), u1 = std::clamp(uvRect.x + uvRect.width, 0.f, 1.f);
    float v0 = std::clamp(uvRect.y, 0.f, 1.f), v1 = std::clamp(uvRect.y + uvRect.height, 0.f, 1.f);
    // An area empty after clamping to 0..1, such as one wholly outside the source, draws nothing.
    if (u1 <= u0 || v1 <= v0) return;
    if (sprite_) {
        ctx.graphics.DrawSpritePart(sprite_.get(), ctx.rect, c, u0, u1, v0, v1);
        return;
    }
    SDL_Renderer* r = ctx.graphics.sdl();
    if (renderTexture_ && r) {
        SDL_Texture* tex = renderTexture_->TextureFor(r);
        if (!tex) return;
        const float w = static_cast<float>(renderTexture_->width()),
                    h = static_cast<float>(renderTexture_->height());
        // v counts from the bottom but SDL's rows from the top: with height 200, v0 = 0.5 and v1 =
        // 1 the part starts at row 0 and is 100 high. The minimum of 1 keeps a tiny area from
        // rounding to nothing.
        SDL_Rect part{static_cast<int>(u0 * w + 0.5f), static_cast<int>((1 - v1) * h + 0.5f),
                      std::max(1, static_cast<int>((u1 - u0) * w + 0.5f)),
                      std::max(1, static_cast<int>((v1 - v0) * h + 0.5f))};
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, To8(c.r), To8(c.g), To8(c.b));
        SDL_SetTextureAlphaMod(tex, To8(c.a));
        Graphics::CountDrawCall();
        SDL_RenderCopyF(r, tex, &part, &ctx.rect);
        return;
    }
    if (!surface_) return;
    if (!r) return;
    if (textureRenderer_ != r) {
        // A texture of another (closed) renderer went with it; only forget it.
        texture_ = nullptr;
        dirty_ = true;
    }
    if (dirty_ || !texture_) {
        Uint32 texFormat = 0;
        if (texture_) SDL_QueryTexture(texture_, &texFormat, nullptr, nullptr, nullptr);
        // Raw pixels may be copied only between equal formats, and SDL may have given the texture
        // another format than the surface's. A failed update also ends in the else branch, which
        // builds a new texture.
        if (texture_ && texW_ == surface_->w && texH_ == surface_->h &&
            texFormat == surface_->format->format &&
            SDL_UpdateTexture(texture_, nullptr, surface_->pixels, surface_->pitch) == 0) {
            // Same size: new pixels into the existing texture (video frames).
        } else {
            if (texture_ && textureRenderer_ == r) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTextureFromSurface(r, surface_.get());
            if (!texture_) {
                Debug::LogError(std::string("RawImage: cannot make a texture: ") + SDL_GetError());
                // Dropping the surface makes later draws return early instead of logging the same
                // error every frame.
                surface_.reset();
                return;
            }
            texW_ = surface_->w;
            texH_ = surface_->h;
        }
        textureRenderer_ = r;
        dirty_ = false;
    }
    // Same flip from bottom-based v to top-based rows as for render textures, using the uploaded
    // texture's size.
    SDL_Rect src{static_cast<int>(u0 * texW_ + 0.5f), static_cast<int>((1 - v1) * texH_ + 0.5f),
                 std::max(1, static_cast<int>((u1 - u0) * texW_ + 0.5f)),
                 std::max(1, static_cast<int>((v1 - v0) * texH_ + 0.5f))};
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture_, To8(c.r), To8(c.g), To8(c.b));
    SDL_SetTextureAlphaMod(texture_, To8(c.a));
    Graphics::CountDrawCall();
    SDL_RenderCopyF(r, texture_, &src, &ctx.rect);
}

}  // namespace engine

#include "engine/video/RenderTexture.h"

#include <unordered_set>

#include "engine/Debug.h"

namespace engine {

namespace {
// Live render textures, so a renderer that closes can take their textures with it.
std::unordered_set<RenderTexture*>& Live() {
    static std::unordered_set<RenderTexture*> live;
    return live;
}
}  // namespace

RenderTexture::RenderTexture() {
    Live().insert(this);
}

RenderTexture::~RenderTexture() {
    Live().erase(this);
    DropTexture();
}

void RenderTexture::DropTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    renderer_ = nullptr;
    texW_ = texH_ = 0;
    uploadedVersion_ = 0;
}

void RenderTexture::ReleaseRenderer(SDL_Renderer* renderer) {
    for (RenderTexture* t : Live())
        if (t->renderer_ == renderer) t->DropTexture();
}

void RenderTexture::SetFrame(std::shared_ptr<const VideoFrame> frame) {
    if (!frame || !frame->pixels) return;
    frame_ = std::move(frame);
    ++version_;
}

SDL_Texture* RenderTexture::TextureFor(SDL_Renderer* renderer) {
    if (!frame_ || !renderer) return nullptr;
    if (renderer_ != renderer || texW_ != frame_->width || texH_ != frame_->height) {
        DropTexture();
        // RGBA32 is the byte order R, G, B, A in memory whatever the machine's endianness, as
        // the decoder writes it.
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     frame_->width, frame_->height);
        if (!texture_) {
            Debug::LogWarning(std::string("RenderTexture: cannot make a texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        renderer_ = renderer;
        texW_ = frame_->width;
        texH_ = frame_->height;
    }
    if (uploadedVersion_ != version_) {
        if (SDL_UpdateTexture(texture_, nullptr, frame_->pixels, frame_->pitch) != 0) return nullptr;
        uploadedVersion_ = version_;
        ++uploads_;
    }
    return texture_;
}

}  // namespace engine

#pragma once
// A picture that changes at run time, shared by what writes it (a video player) and what shows it
// (a raw image). The writer hands over whole frames; the texture is uploaded lazily, once per new
// frame, when a renderer first draws it. Main thread only.
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "engine/video/VideoDecoder.h"

namespace engine {

class RenderTexture {
  public:
    RenderTexture();
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    /// The newest picture; the texture keeps a share of it until the next one.
    void SetFrame(std::shared_ptr<const VideoFrame> frame);
    const std::shared_ptr<const VideoFrame>& frame() const { return frame_; }
    /// Pixel size of the current picture (0 before the first).
    int width() const { return frame_ ? frame_->width : 0; }
    int height() const { return frame_ ? frame_->height : 0; }
    /// Counts the pictures handed over.
    std::uint64_t frameCount() const { return version_; }

    /// The texture on this renderer with the current picture (uploaded when it changed), or
    /// nullptr before the first picture or when the renderer cannot make it.
    SDL_Texture* TextureFor(SDL_Renderer* renderer);
    /// Pictures uploaded to a renderer so far.
    std::uint64_t uploadCount() const { return uploads_; }

    /// The renderer is about to go: forget every texture made on it (Graphics calls this).
    static void ReleaseRenderer(SDL_Renderer* renderer);

  private:
    void DropTexture();
    std::shared_ptr<const VideoFrame> frame_;
    std::uint64_t version_ = 0;
    std::uint64_t uploadedVersion_ = 0;
    std::uint64_t uploads_ = 0;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int texW_ = 0, texH_ = 0;
};

}  // namespace engine

/*
 * Stores pixels as premultiplied floats and composites, samples and exports them. Paint and Draw
 * both average several samples per pixel and hand the result to Put, which does the blending.
 * Colours may exceed 1 while light is being added; they are limited only when read back by At or
 * converted by ToRgba8, which SavePng uses for its pixels.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

// Sizes below 1 are raised to 1, so sampling has a pixel to read. The buffer starts at zero, which
// is fully transparent.
Canvas::Canvas(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      px_(static_cast<size_t>(width_) * height_ * 4) {}

// Takes premultiplied colour and does no bounds check; Paint and Draw keep x and y inside. Over
// example: red 0.5 at alpha 0.5 on red 0.2 gives 0.5 + 0.2 * 0.5 = 0.6.
void Canvas::Put(int x, int y, float r, float g, float b, float a, Blend blend) {
    float* d = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
    if (blend == Blend::Over) {
        const float k = 1.0f - a;
        d[0] = r + d[0] * k;
        d[1] = g + d[1] * k;
        d[2] = b + d[2] * k;
    } else {
        // Colour sums are not capped here, so overlapping lights keep their full energy until
        // export.
        d[0] += r;
        d[1] += g;
        d[2] += b;
    }
    d[3] = std::min(1.0f, a + d[3] * (1.0f - a));
}

Color Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const float* s = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
    if (s[3] <= 0.0f) return {};
    // Added light can push colour above alpha: 0.6 at alpha 0.5 would be 1.2, hence the cap.
    return {std::min(1.0f, s[0] / s[3]), std::min(1.0f, s[1] / s[3]), std::min(1.0f, s[2] / s[3]), s[3]};
}

void Canvas::SamplePremultiplied(float x, float y, float out[4]) const {
    // Shifts from centre-based coordinates to indices: x = 2.0 becomes 1.5, an equal mix of pixels
    // 1 and 2.
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(width_ - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(height_ - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, width_ - 1);
    const int y1 = std::min(y0 + 1, height_ - 1);
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) { return px_[(static_cast<size_t>(yy) * width_ + xx) * 4 + c]; };
        // Mixing premultiplied values keeps the colour of transparent neighbours from bleeding
        // into edges.
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
        out[c] = top + (bottom - top) * ty;
    }
}

void Canvas::Draw(const Canvas& src, float x, float y, float w, float h, Blend blend, float opacity) {
    if (w <= 0.0f || h <= 0.0f) return;
    // Rounds outwards and clips to the canvas: x = 2.3 with w = 4 visits columns 2 to 6.
    const int x0 = std::max(0, static_cast<int>(std::floor(x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(y)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(x + w)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(y + h)));
    const float sx = static_cast<float>(src.width_) / w;
    const float sy = static_cast<float>(src.height_) / h;
    // 3x3 samples per target pixel: enough to keep downscaled thin lines from shimmering.
    constexpr int kSs = 3;
    for (int ty = y0; ty < y1; ++ty) {
        for (int tx = x0; tx < x1; ++tx) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < kSs; ++j) {
                for (int i = 0; i < kSs; ++i) {
                    const float px = static_cast<float>(tx) + (static_cast<float>(i) + 0.5f) / kSs;
                    const float py = static_cast<float>(ty) + (static_cast<float>(j) + 0.5f) / kSs;
                    // Skipped samples add nothing, yet the divisor stays 9. A pixel with 3 of its
                    // 9 samples inside gets a third of the coverage, which smooths the rectangle's
                    // edges.
                    if (px < x || py < y || px >= x + w || py >= y + h) continue;
                    float s[4];
                    src.SamplePremultiplied((px - x) * sx, (py - y) * sy, s);
                    for (int c = 0; c < 4; ++c) acc[c] += s[c];
                }
            }
            const float k = opacity / (kSs * kSs);
            Put(tx, ty, acc[0] * k, acc[1] * k, acc[2] * k, acc[3] * k, blend);
        }
    }
}

// Replaces the pixels instead of blending, so earlier content is lost.
void Canvas::Fill(Color c) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] = c.r * c.a;
        px_[i + 1] = c.g * c.a;
        px_[i + 2] = c.b * c.a;
        px_[i + 3] = c.a;
    }
}

std::vector<uint8_t> Canvas::ToRgba8() const {
    std::vector<uint8_t> out(px_.size());
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < px_.size(); i += 4) {
        const uint8_t a = to8(px_[i + 3]);
        // Tests the rounded alpha, so values too faint for 8 bits count as transparent; this also
        // keeps zero out of the division below.
        if (a == 0) {
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
            continue;
        }
        const float inv = 1.0f / px_[i + 3];
        out[i] = to8(px_[i] * inv);
        out[i + 1] = to8(px_[i + 1] * inv);
        out[i + 2] = to8(px_[i + 2] * inv);
        out[i + 3] = a;
    }
    return out;
}

bool Canvas::SavePng(const std::string& path, std::string& error) const {
    // RGBA32 means the bytes R, G, B, A in memory on either endianness, matching ToRgba8.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = std::string("cannot create surface: ") + SDL_GetError();
        return false;
    }
    const std::vector<uint8_t> rgba = ToRgba8();
    auto* dst = static_cast<uint8_t*>(surface->pixels);
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        // Copied row by row because the surface's pitch may be larger than the row.
        std::copy_n(rgba.data() + row * y, row, dst + static_cast<size_t>(surface->pitch) * y);
    }
    const int rc = IMG_SavePNG(surface, path.c_str());
    // Freed before the result is tested, so both outcomes release it.
    SDL_FreeSurface(surface);
    if (rc != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace assetgen

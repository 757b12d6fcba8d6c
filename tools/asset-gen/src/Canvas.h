#pragma once
// A float RGBA image (premultiplied alpha) that painters fill through per-sample colour functions.
#include <cstdint>
#include <string>
#include <vector>

#include "Color.h"
#include "Vec2.h"

namespace assetgen {

enum class Blend { Over, Add };

class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    /// Runs fn(p, px) for ss x ss samples per pixel and composites the average. p is in pixels, centred
    /// on the image with y up; px is the sample footprint in pixels, for anti-aliasing.
    template <class F>
    void Paint(F&& fn, int ss = 1, Blend blend = Blend::Over) {
        const float inv = 1.0f / static_cast<float>(ss);
        const float n = static_cast<float>(ss * ss);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (int sy = 0; sy < ss; ++sy) {
                    for (int sx = 0; sx < ss; ++sx) {
                        const Vec2 p(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * inv -
                                         static_cast<float>(width_) * 0.5f,
                                     static_cast<float>(height_) * 0.5f - static_cast<float>(y) -
                                         (static_cast<float>(sy) + 0.5f) * inv);
                        const Color c = fn(p, inv);
                        acc[0] += c.r * c.a;
                        acc[1] += c.g * c.a;
                        acc[2] += c.b * c.a;
                        acc[3] += c.a;
                    }
                }
                Put(x, y, acc[0] / n, acc[1] / n, acc[2] / n, acc[3] / n, blend);
            }
        }
    }

    /// Straight-alpha colour of a pixel; outside the image, transparent.
    Color At(int x, int y) const;
    /// Bilinear sample at image coordinates (pixel centres at +0.5), premultiplied, clamped to the edge.
    void SamplePremultiplied(float x, float y, float out[4]) const;
    /// Draws `src` scaled into the rectangle (x, y, w, h) of this canvas (top-left origin, y down).
    void Draw(const Canvas& src, float x, float y, float w, float h, Blend blend, float opacity = 1.0f);
    void Fill(Color c);

    /// 8-bit straight RGBA rows, top first; fully transparent pixels are written as 0,0,0,0.
    std::vector<uint8_t> ToRgba8() const;
    bool SavePng(const std::string& path, std::string& error) const;

  private:
    void Put(int x, int y, float r, float g, float b, float a, Blend blend);

    int width_ = 0;
    int height_ = 0;
    std::vector<float> px_;
};

}  // namespace assetgen

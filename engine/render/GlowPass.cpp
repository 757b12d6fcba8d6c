#include "engine/render/GlowPass.h"

#include <cstring>

#include "engine/render/Graphics.h"

namespace engine {

namespace {

// Render-target slots in the renderer's cache.
enum Slot { kScene = 0, kHalf = 1, kQuarter = 2 };

Uint8 To8(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

void Copy(SDL_Renderer* r, SDL_Texture* from, SDL_Texture* to, SDL_BlendMode blend, float weight) {
    SDL_SetRenderTarget(r, to);
    Uint8 w = To8(weight);
    SDL_SetTextureColorMod(from, w, w, w);
    SDL_SetTextureAlphaMod(from, 255);
    SDL_SetTextureBlendMode(from, blend);
    Graphics::CountDrawCall();
    SDL_RenderCopy(r, from, nullptr, nullptr);
}

}  // namespace

bool GlowPass::Apply(Graphics& g, int width, int height, const std::function<void()>& drawScene,
                     SDL_Surface* framebuffer) {
    if (width <= 0 || height <= 0 || intensity <= 0) return true;
    int d = std::max(downscale, 1);
    int w1 = std::max(1, width / d), h1 = std::max(1, height / d);
    int w2 = std::max(1, w1 / 2), h2 = std::max(1, h1 / 2);
    int w3 = std::max(1, w2 / 2), h3 = std::max(1, h2 / 2);
    SDL_Texture* scene = g.RenderTarget(kScene, w1, h1);
    SDL_Texture* half = g.RenderTarget(kHalf, w2, h2);
    SDL_Texture* quarter = g.RenderTarget(kQuarter, w3, h3);
    if (!scene || !half || !quarter) return false;

    SDL_Renderer* r = g.sdl();
    SDL_Texture* previous = SDL_GetRenderTarget(r);

    // The glow scene: opaque black (additive draws keep the target's alpha, and the composite
    // below adds colour times alpha), then the additive renderers at a quarter of the size.
    SDL_SetRenderTarget(r, scene);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderSetScale(r, static_cast<float>(w1) / width, static_cast<float>(h1) / height);
    drawScene();
    SDL_RenderSetScale(r, 1, 1);

    // Down the chain and back up: the quarter-size blur is added onto the half-size one, and the
    // mix replaces the sharp scene, which then goes onto the frame with linear scaling.
    Copy(r, scene, half, SDL_BLENDMODE_NONE, 1);
    Copy(r, half, quarter, SDL_BLENDMODE_NONE, 1);
    float wide = std::clamp(wideShare, 0.f, 1.f);
    Copy(r, half, scene, SDL_BLENDMODE_NONE, 1 - wide);
    Copy(r, quarter, scene, SDL_BLENDMODE_ADD, wide);

    if (framebuffer && !previous && AddInMemory(r, scene, w1, h1, framebuffer, width, height)) return true;
    SDL_SetRenderTarget(r, previous);
    Uint8 k = To8(intensity);
    SDL_SetTextureColorMod(scene, k, k, k);
    SDL_SetTextureAlphaMod(scene, 255);
    SDL_SetTextureBlendMode(scene, SDL_BLENDMODE_ADD);
    Graphics::CountDrawCall();
    SDL_RenderCopy(r, scene, nullptr, nullptr);
    return true;
}

bool GlowPass::AddInMemory(SDL_Renderer* r, SDL_Texture* glow, int gw, int gh, SDL_Surface* frame, int width,
                           int height) {
    if (!frame || frame->w != width || frame->h != height || !frame->format ||
        frame->format->BytesPerPixel != 4)
        return false;
    // Read the glow in the frame's own byte layout so that the channels line up byte for byte.
    const Uint32 format = frame->format->format;
    source_.resize(static_cast<size_t>(gw) * gh * 4);
    SDL_SetRenderTarget(r, glow);
    if (SDL_RenderReadPixels(r, nullptr, format, source_.data(), gw * 4) != 0) return false;
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderFlush(r);  // everything drawn so far is in the frame's memory now

    // Only the colour bytes take the glow; the alpha or padding byte stays as it is.
    const Uint32 colourMask = frame->format->Rmask | frame->format->Gmask | frame->format->Bmask;

    // Horizontal pass: one glow row stretched to the frame's width (bilinear, two channels per
    // multiply), kept for the two source rows the current frame row falls between.
    std::vector<int>& x0 = x0_;
    std::vector<Uint32>& fx = fx_;
    x0.resize(width);
    fx.resize(width);
    for (int x = 0; x < width; ++x) {
        float sx = std::clamp((x + 0.5f) * gw / width - 0.5f, 0.f, static_cast<float>(gw - 1));
        int i = std::min(static_cast<int>(sx), gw - 1);
        x0[x] = i;
        fx[x] = i + 1 < gw ? static_cast<Uint32>((sx - i) * 256) : 0;
    }
    auto widen = [&](int sy, std::vector<Uint32>& out) {
        out.resize(width);
        const Uint32* src = reinterpret_cast<const Uint32*>(source_.data()) + static_cast<size_t>(sy) * gw;
        for (int x = 0; x < width; ++x) {
            Uint32 a = src[x0[x]], b = src[std::min(x0[x] + 1, gw - 1)], f = fx[x], g = 256 - f;
            Uint32 rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
            Uint32 ag = (((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u;
            out[x] = (rb | ag) & colourMask;
        }
    };

    if (SDL_MUSTLOCK(frame) && SDL_LockSurface(frame) != 0) return false;
    // Vertical pass and saturating add, sixteen bytes at a time (vector types the compiler maps
    // onto the machine's SIMD registers).
    typedef Uint8 Bytes16 __attribute__((vector_size(16)));
    typedef Uint16 Words16 __attribute__((vector_size(32)));
    typedef Sint16 Shorts16 __attribute__((vector_size(32)));
    const Uint16 k = static_cast<Uint16>(std::clamp(intensity, 0.f, 1.f) * 256);
    const int rowLen = width * 4;
    int rowsA = -1, rowsB = -1;
    for (int y = 0; y < height; ++y) {
        float sy = std::clamp((y + 0.5f) * gh / height - 0.5f, 0.f, static_cast<float>(gh - 1));
        int i = std::min(static_cast<int>(sy), gh - 1), j = std::min(i + 1, gh - 1);
        if (rowsA != i) {
            if (rowsB == i) {
                std::swap(rowA_, rowB_);
                std::swap(rowsA, rowsB);
            } else {
                widen(i, rowA_);
                rowsA = i;
            }
        }
        if (rowsB != j) {
            widen(j, rowB_);
            rowsB = j;
        }
        const Uint16 fy = static_cast<Uint16>((sy - i) * 256), gy = static_cast<Uint16>(256 - fy);
        const Uint8* a = reinterpret_cast<const Uint8*>(rowA_.data());
        const Uint8* b = reinterpret_cast<const Uint8*>(rowB_.data());
        Uint8* dst = static_cast<Uint8*>(frame->pixels) + static_cast<size_t>(y) * frame->pitch;
        int n = 0;
        for (; n + 16 <= rowLen; n += 16) {
            Bytes16 va, vb, vd;
            std::memcpy(&va, a + n, 16);
            std::memcpy(&vb, b + n, 16);
            std::memcpy(&vd, dst + n, 16);
            Words16 t =
                (__builtin_convertvector(va, Words16) * gy + __builtin_convertvector(vb, Words16) * fy) >> 8;
            t = (t * k) >> 8;
            // At most 510: signed lanes, and an arithmetic shift marks the ones above 255
            // (SSE2 has no unsigned 16-bit compare; a compare would go lane by lane).
            Shorts16 sum = reinterpret_cast<Shorts16>(__builtin_convertvector(vd, Words16) + t);
            Shorts16 over = (255 - sum) >> 15;
            sum = (sum & ~over) | (over & 255);
            vd = __builtin_convertvector(sum, Bytes16);
            std::memcpy(dst + n, &vd, 16);
        }
        for (; n < rowLen; ++n) {
            unsigned t = ((a[n] * gy + b[n] * fy) >> 8) * k >> 8;
            unsigned sum = dst[n] + t;
            dst[n] = static_cast<Uint8>(sum > 255 ? 255 : sum);
        }
    }
    if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
    return true;
}

}  // namespace engine

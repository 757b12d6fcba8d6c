#pragma once
// The soft bloom of the neon look: the additive renderers are drawn a second time into a
// quarter-size target, blurred by halving twice and scaling back up with linear filtering (each
// step averages neighbouring pixels, so the chain acts as a wide, cheap blur), and the result is
// added onto the frame. Nothing here needs shaders, so it runs on every SDL renderer.
//
// On the software renderer SDL's blended, scaled copy of a full frame costs several
// milliseconds; there the last step (scale up and add) is done directly in the frame's memory,
// which gives the same picture for a fraction of the cost.
#include <SDL.h>

#include <functional>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Graphics;

class GlowPass {
  public:
    /// Brightness of the added glow (0 = none, 1 = as bright as the blurred picture).
    float intensity = 0.9f;
    /// Share of the wide (1/16 size) blur in the glow against the near (1/8 size) one.
    float wideShare = 0.6f;
    /// Target size as a fraction of the frame (1/4).
    int downscale = 4;

    /// Draws `drawScene` (the additive renderers, in frame pixels) into the glow target and adds
    /// the blurred result onto the current frame of `width` x `height` pixels. `framebuffer` is
    /// the frame's memory when the renderer is a software one (Display::softwareFramebuffer),
    /// else nullptr. Returns false when the renderer has no render targets (nothing is drawn).
    bool Apply(Graphics& g, int width, int height, const std::function<void()>& drawScene,
               SDL_Surface* framebuffer = nullptr);

  private:
    // Scales the small glow picture up with bilinear filtering and adds it, saturating, onto
    // the frame in memory. False when the surface is not a 32-bit frame of the expected size.
    bool AddInMemory(SDL_Renderer* r, SDL_Texture* glow, int gw, int gh, SDL_Surface* frame, int width,
                     int height);

    std::vector<Uint8> source_;
    std::vector<Uint32> rowA_, rowB_;
    std::vector<int> x0_;
    std::vector<Uint32> fx_;
};

}  // namespace engine

#pragma once
// The Render phase: every enabled Camera in depth order clears to its background (with the
// "Backdrop" vignette when the art has one) and draws the active, enabled renderers of its
// culling mask (tile maps, sprites, trails, particles) sorted by sortingOrder, then by creation
// order; then a glow pass adds a soft bloom of the additive renderers. After all cameras the
// screen passes (the UI canvases) draw in their order.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"

namespace engine {

class Camera;
class Display;
class GlowPass;
class Graphics;
class Renderer;

class RenderSystem : public EngineSystem {
  public:
    explicit RenderSystem(Display& display);
    ~RenderSystem() override;

    /// Screen-space drawing after the world (UI canvases); lower order draws first, equal
    /// orders in the order they were added. Returns an id for RemoveScreenPass.
    int AddScreenPass(int order, std::function<void(Graphics&)> pass);
    void RemoveScreenPass(int id);

    bool glowEnabled = true;
    GlowPass& glow() { return *glow_; }
    /// Stretched over each solid-colour camera's background when the sprite library has it;
    /// empty for none.
    std::string backdropSprite = "Backdrop";

    void OnEvent(const PlatformEvent& event) override;
    void Render() override;
    Display& display() const { return display_; }

    /// What the last Render drew (diagnostics, tests, benchmarks).
    struct Stats {
        int cameras = 0;
        int renderers = 0;      // Draw calls of renderers, glow redraws included
        int glowRenderers = 0;  // of which in the glow pass
    };
    const Stats& lastStats() const { return stats_; }

    /// The active, enabled renderers a camera would draw, in draw order.
    static std::vector<Renderer*> CollectRenderers();
    static std::vector<Camera*> CollectCameras();

  private:
    struct Pass {
        int id, order;
        std::function<void(Graphics&)> fn;
    };
    void DrawCamera(Graphics& g, Camera& cam, const std::vector<Renderer*>& renderers);
    void DrawBackground(Graphics& g, Color colour, int w, int h);

    // What the cached background texture shows.
    struct Background {
        SDL_Texture* art = nullptr;
        Uint8 r = 0, g = 0, b = 0;
        int w = 0, h = 0;
        bool valid = false;
        bool operator==(const Background&) const = default;
    };
    static constexpr int kBackgroundSlot = 8;  // render-target slot (the glow uses the first ones)
    Background background_;

    Display& display_;
    std::vector<Pass> passes_;
    int nextId_ = 1;
    std::unique_ptr<GlowPass> glow_;
    Stats stats_;
};

}  // namespace engine

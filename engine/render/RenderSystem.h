#pragma once
// The Render phase: every enabled Camera in depth order draws the active renderers (tile maps,
// sprites, trails, particles) sorted by sortingOrder, then a glow pass adds a soft bloom of the
// additive renderers, then screen passes (the UI canvases) draw in their order.
#include <functional>
#include <vector>

#include "engine/Engine.h"

namespace engine {

class Display;
class Graphics;

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(Display& display);
    ~RenderSystem() override;

    /// Screen-space drawing after the world (UI canvases); lower order draws first.
    /// Returns an id for RemoveScreenPass.
    int AddScreenPass(int order, std::function<void(Graphics&)> pass);
    void RemoveScreenPass(int id);

    bool glowEnabled = true;

    void Render() override;
    Display& display() const { return display_; }

private:
    struct Pass {
        int id, order;
        std::function<void(Graphics&)> fn;
    };
    Display& display_;
    std::vector<Pass> passes_;
    int nextId_ = 1;
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace engine

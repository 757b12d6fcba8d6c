#pragma once
// Draws the canvases: one screen pass on the RenderSystem (after the world), in canvas order.
//
// The pass is registered as soon as a RenderSystem exists; without one (headless runs with no
// display) nothing is drawn and nothing else changes. Text textures are freed when a scene
// unloads (the renderer still exists then) and when they have not been drawn for a while.
#include "engine/Engine.h"
#include "engine/ui/TextCache.h"

namespace engine {

class Graphics;
class RenderSystem;

class UIRenderer : public EngineSystem {
  public:
    /// Order of the UI's screen pass among screen passes (lower draws first).
    static constexpr int kScreenPassOrder = 1000;

    static UIRenderer* current();

    void BeginFrame() override;
    void EndFrame() override;
    void OnSceneUnloading(Scene& scene) override;

    /// Lays out and draws every visible canvas through g (the screen pass; tests call it directly).
    void DrawCanvases(Graphics& g);
    TextCache& textCache() { return textCache_; }

  private:
    TextCache textCache_;
    RenderSystem* registeredWith_ = nullptr;
};

}  // namespace engine

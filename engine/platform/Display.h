#pragma once
// The window (or an offscreen surface in headless runs) and its SDL renderer.
//
// Drawing happens in the Render phase of the frame (renderers draw into the back buffer);
// Present() shows it. Headless displays use SDL's offscreen driver and the software renderer,
// so pixels can be read back for screenshots without any display.
#include <SDL.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Math.h"

namespace engine {

class Display : public EngineSystem {
  public:
    ~Display() override;
    /// Opens the window (closing one already open); on failure returns false with SDL's reason in
    /// error. A size outside 1..16384 is logged and replaced by 540 x 960.
    bool Open(int width, int height, const std::string& title, bool headless, std::string* error);
    void Close();
    bool isOpen() const { return renderer_ != nullptr; }
    bool headless() const { return headless_; }

    SDL_Renderer* renderer() const { return renderer_; }
    /// True when the renderer draws with the CPU (headless runs, machines without a GPU).
    bool software() const { return software_; }
    /// The memory the software renderer draws the frame into (valid after SDL_RenderFlush,
    /// while the default target is drawn); nullptr for GPU renderers.
    SDL_Surface* softwareFramebuffer() const;
    SDL_Window* window() const { return window_; }
    /// Size of the drawable area in pixels.
    int width() const { return width_; }
    int height() const { return height_; }

    /// The colour the frame is cleared to before drawing.
    Color clearColor{0.02f, 0.02f, 0.06f, 1};

    void OnEvent(const PlatformEvent& event) override;
    /// Clears the back buffer at the start of the Render phase.
    void BeginFrame() override;
    void Present();
    /// Writes the current back buffer as PNG. Call after Render, before Present.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
    bool headless_ = false;
    bool software_ = false;
    bool ownsVideo_ = false;
};

}  // namespace engine

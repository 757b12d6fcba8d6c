#include "engine/platform/Display.h"

#include <SDL_image.h>

#include "engine/Debug.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/platform/RendererProbe.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Graphics.h"

namespace engine {

Display::~Display() {
    Close();
}

bool Display::Open(int width, int height, const std::string& title, bool headless, std::string* error) {
    if (isOpen()) Close();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Debug::LogWarning("Display size " + std::to_string(width) + "x" + std::to_string(height) +
                          " is not usable; opening 540x960");
        width = 540;
        height = 960;
    }
    headless_ = headless;
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        ownsVideo_ = true;
    }
    if (!headless) {
        // Without a display SDL falls back to drivers that draw nowhere; a windowed run must not
        // carry on invisibly.
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
            if (error) *error = "no display (video driver '" + name + "')";
            Close();
            return false;
        }
    }
    // Where the only OpenGL is a software one, SDL's own software renderer draws (and SDL must
    // not load GL to test whether its window memory could go through it).
    const bool software = !headless && RendererProbe::PreferSoftware();
    if (software || headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // No high-DPI drawable: pointer positions and drawing pixels stay the same units.
    Uint32 flags = headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        if (error) *error = SDL_GetError();
        Close();
        return false;
    }
    Uint32 rflags =
        headless || software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!renderer_ && !headless) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (error) *error = SDL_GetError();
        Close();
        return false;
    }
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // SDL names the renderer (its drawing back end), not the card, and tells no video memory.
    SystemInfo::SetGraphicsDevice(info.name ? std::string("SDL ") + info.name + " renderer" : "", 0);
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    if (!headless)
        Debug::LogDebug(
            std::string("Renderer: ") + info.name +
            (software ? std::string(" (the OpenGL here is '") + RendererProbe::glRenderer() + "')" : ""));
    return true;
}

SDL_Surface* Display::softwareFramebuffer() const {
    // The software renderer of a window draws into the window's surface.
    return software_ && window_ ? SDL_GetWindowSurface(window_) : nullptr;
}

void Display::Close() {
    if (renderer_) {
        // Cached textures die with the renderer; a later renderer may reuse its address.
        Graphics::ReleaseRenderer(renderer_);
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    software_ = false;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

void Display::OnEvent(const PlatformEvent& platformEvent) {
    const SDL_Event& event = platformEvent.sdl;
    if (!renderer_) return;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    // A lost device takes every texture along: load them again on next use.
    if (event.type == SDL_RENDER_DEVICE_RESET) Graphics::ReleaseRenderer(renderer_);
}

void Display::BeginFrame() {
    if (!renderer_) return;
    auto to8 = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.f + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, to8(clearColor.r), to8(clearColor.g), to8(clearColor.b), 255);
    SDL_RenderClear(renderer_);
}

void Display::Present() {
    if (renderer_) SDL_RenderPresent(renderer_);
}

bool Display::SaveScreenshot(const std::string& path, std::string* error) {
    if (!renderer_) {
        if (error) *error = "no display";
        return false;
    }
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surf) {
        if (error) *error = SDL_GetError();
        return false;
    }
    bool ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, surf->pixels, surf->pitch) == 0 &&
        IMG_SavePNG(surf, path.c_str()) == 0;
    if (!ok && error) *error = SDL_GetError();
    SDL_FreeSurface(surf);
    return ok;
}

}  // namespace engine

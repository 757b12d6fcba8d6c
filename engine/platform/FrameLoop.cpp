#include "engine/platform/FrameLoop.h"

#include <SDL.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderSystem.h"

namespace engine {

int RunHeadless(Engine& engine, const LoopOptions& options) {
    constexpr float kFrame = 1.f / 60.f;
    for (long frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        if (options.beforeFrame) options.beforeFrame(frame);
        engine.Frame(kFrame);
        if (engine.quitRequested()) break;
    }
    if (options.afterLastFrame) options.afterLastFrame();
    return 0;
}

int RunWindowed(Engine& engine, const LoopOptions& options) {
    Display* display = engine.GetSystem<Display>();
    if (!display) {
        auto d = std::make_unique<Display>();
        std::string error;
        if (!d->Open(options.width, options.height, options.title, false, &error)) {
            std::fprintf(stderr,
                         "kestrun: cannot open a window (%s).\n"
                         "No display available? Run with --headless instead.\n",
                         error.c_str());
            return 1;
        }
        display = engine.AddSystem(std::move(d));
    }
    if (!engine.GetSystem<RenderSystem>()) engine.AddSystem(std::make_unique<RenderSystem>(*display));
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 previous = SDL_GetPerformanceCounter();
    for (long frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) engine.RequestQuit();
            engine.DispatchEvent(ev);
        }
        if (engine.quitRequested()) break;
        if (options.beforeFrame) options.beforeFrame(frame);
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - previous) / static_cast<double>(freq));
        previous = now;
        engine.Frame(dt);
        bool lastFrame = engine.quitRequested() || frame == options.frames;
        // The back buffer is only defined before Present: screenshots are taken here.
        if (lastFrame && options.afterLastFrame) options.afterLastFrame();
        display->Present();
        if (lastFrame) return 0;

        int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
        double budget = 1.0 / fps;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    if (options.afterLastFrame) options.afterLastFrame();
    return 0;
}

}  // namespace engine

#include "engine/platform/FrameLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/platform/Display.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
long drawnFrames_ = 0;
long idleWaits_ = 0;
}  // namespace

long WindowedFramesDrawn() {
    return drawnFrames_;
}
long WindowedIdleWaits() {
    return idleWaits_;
}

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
        const std::string& title = options.title.empty() ? Application::product().windowTitle : options.title;
        if (!d->Open(options.width, options.height, title, false, &error)) {
            // Prefixed with the command's name, like the app's other start-up messages.
            std::fprintf(stderr,
                         "%s: cannot open a window (%s).\n"
                         "No display available? Run with --headless instead.\n",
                         program_invocation_short_name, error.c_str());
            return 1;
        }
        display = engine.AddSystem(std::move(d));
    }
    if (!engine.GetSystem<RenderSystem>()) engine.AddSystem(std::make_unique<RenderSystem>(*display));
    const Uint64 freq = SDL_GetPerformanceFrequency();
    auto seconds = [freq](Uint64 from, Uint64 to) {
        return static_cast<double>(to - from) / static_cast<double>(freq);
    };
    const Uint64 started = SDL_GetPerformanceCounter();
    auto outOfTime = [&] {
        return options.seconds > 0 && seconds(started, SDL_GetPerformanceCounter()) >= options.seconds;
    };
    Uint64 previous = started;
    drawnFrames_ = 0;
    for (long frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) engine.RequestQuit();
            if (ev.type != SDL_USEREVENT) engine.NoteActivity();
            engine.DispatchEvent(ev);
        }
        if (engine.quitRequested() || outOfTime()) break;
        if (options.beforeFrame) options.beforeFrame(frame);
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(seconds(previous, now));
        previous = now;
        engine.Frame(dt);
        ++drawnFrames_;
        bool lastFrame = engine.quitRequested() || frame == options.frames;
        // The back buffer is only defined before Present: screenshots are taken here.
        if (lastFrame && options.afterLastFrame) options.afterLastFrame();
        display->Present();
        if (lastFrame) return 0;

        // The frame cap: the next frame starts one frame time after this one did.
        int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
        double budget = 1.0 / fps;
        double spent = seconds(now, SDL_GetPerformanceCounter());
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));

        // Idle: while nothing would change, draw nothing; wait for an event (input, a resize,
        // work posted from another thread) or the next deadline. The waited time moves the
        // clocks on without a frame, so timed waits end on time.
        double wait = engine.SecondsUntilChange();
        while (wait > budget && !outOfTime()) {
            Uint64 before = SDL_GetPerformanceCounter();
            // Looked at again a few times a second: cheap, and robust to a missed wake-up.
            int ms = static_cast<int>(std::min(wait - budget, 0.25) * 1000.0);
            bool event = SDL_WaitEventTimeout(nullptr, std::max(ms, 1)) == 1;
            Uint64 after = SDL_GetPerformanceCounter();
            engine.SkipIdleTime(seconds(before, after));
            previous += after - before;
            ++idleWaits_;
            if (event) break;
            wait = engine.SecondsUntilChange();
        }
    }
    if (options.afterLastFrame) options.afterLastFrame();
    return 0;
}

}  // namespace engine

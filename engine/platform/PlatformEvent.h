#pragma once
// One input or window event from the platform layer (SDL), as the frame loop received it. The
// engine's core passes it to the systems without looking inside, so only the systems that read
// events (input, display, rendering, focus) see SDL's types.
#include <SDL.h>

namespace engine {

struct PlatformEvent {
    // Implicit: the frame loop and tests dispatch SDL events as they come.
    PlatformEvent(const SDL_Event& event) : sdl(event) {}  // NOLINT(google-explicit-constructor)
    const SDL_Event& sdl;
};

}  // namespace engine

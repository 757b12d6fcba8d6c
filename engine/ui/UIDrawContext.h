#pragma once
// What a Graphic gets when the UI pass draws it.
#include <SDL.h>

#include "engine/Math.h"

namespace engine {

class Graphics;
class TextCache;

struct UIDrawContext {
    Graphics& graphics;
    TextCache& textCache;
    /// Screen pixels per canvas unit.
    float scale = 1;
    /// Product of the CanvasGroup alphas above the graphic.
    float alpha = 1;
    int screenHeight = 0;
    /// The graphic's rectangle in screen pixels, (0,0) at the top left (SDL's convention).
    SDL_FRect rect{};
};

}  // namespace engine

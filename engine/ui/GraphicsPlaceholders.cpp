// Draw-nothing bodies of the Graphics calls the UI makes, so the UI links before the renderer
// defines them. They are weak: the renderer's real definitions replace them at link time, and
// this file goes once those exist.
#include "engine/render/Graphics.h"

namespace engine {

[[gnu::weak]] void Graphics::DrawSprite(const Sprite*, const SDL_FRect&, Color, BlendMode, float, bool,
                                        bool) {}
[[gnu::weak]] void Graphics::DrawSliced(const Sprite*, const SDL_FRect&, Color, float) {}
[[gnu::weak]] void Graphics::DrawSpritePart(const Sprite*, const SDL_FRect&, Color, float, float, float,
                                            float) {}
[[gnu::weak]] void Graphics::FillRect(const SDL_FRect&, Color, BlendMode) {}

}  // namespace engine

#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/render/Graphics.h"
#include "engine/ui/TextCache.h"

namespace engine {

namespace {
Uint8 To8(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}
}  // namespace

void Text::Draw(UIDrawContext& ctx) {
    if (text.empty()) return;
    Color c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    SDL_Renderer* r = ctx.graphics.sdl();
    int px = static_cast<int>(std::lround(fontSize * ctx.scale));
    if (!r || px < 1) return;

    TextCache::Request q;
    q.text = text;
    q.pixelSize = px;
    q.style = fontStyle;
    q.color = {To8(c.r), To8(c.g), To8(c.b), 255};
    if (outlineWidth > 0) {
        q.outlinePixels = std::max(1, static_cast<int>(std::lround(outlineWidth * ctx.scale)));
        q.outlineColor = {To8(outlineColor.r), To8(outlineColor.g), To8(outlineColor.b), To8(outlineColor.a)};
    }
    float alignX = HorizontalAlignment(alignment), alignY = VerticalAlignmentFromTop(alignment);
    q.align = static_cast<int>(alignX * 2 + 0.5f);
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        q.wrapWidth = std::max(1, static_cast<int>(ctx.rect.w));

    const TextCache::Entry* e = ctx.textCache.Get(r, q, Time::frameCount());
    if (!e) return;
    // Whole pixels keep the glyphs crisp.
    SDL_FRect dst{std::round(ctx.rect.x + (ctx.rect.w - e->width) * alignX),
                  std::round(ctx.rect.y + (ctx.rect.h - e->height) * alignY), static_cast<float>(e->width),
                  static_cast<float>(e->height)};
    SDL_SetTextureAlphaMod(e->texture, To8(c.a));
    Graphics::CountDrawCall();
    SDL_RenderCopyF(r, e->texture, nullptr, &dst);
}

}  // namespace engine

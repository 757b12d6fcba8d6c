/*
 * Draws a coloured rectangle or a sprite in one of several modes. Draw takes the tint and the
 * rectangle from the canvas pass, shrinks the rectangle when proportions are kept, and then takes
 * the first mode that applies: partial fill, plain colour, nine-slice, whole sprite. FilledPart
 * does the fill arithmetic from its arguments alone.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/render/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Canvas units per sprite pixel: sprites drawn at 100 pixels per unit are one unit a pixel.
constexpr float kReferencePixelsPerUnit = 100;

// The side with room to spare gives way: a 200x100 rectangle with a square sprite becomes 100x100,
// moved 50 to the right. Empty sizes return the rectangle unchanged, which also avoids a division
// by zero.
SDL_FRect FitAspect(SDL_FRect r, const Sprite& s) {
    if (s.width <= 0 || s.height <= 0 || r.w <= 0 || r.h <= 0) return r;
    float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}
}  // namespace

Image::FillPart Image::FilledPart(const SDL_FRect& r, FillMethod method, int origin, float amount) {
    float f = std::clamp(amount, 0.f, 1.f);
    FillPart p{r, 0, 1, 0, 1};
    if (method == FillMethod::Horizontal) {
        p.rect.w = r.w * f;
        if (origin == 1) {
            // For x 0, width 200 and amount 0.25 this gives x 150, width 50 and sprite fractions
            // 0.75 to 1, so the sprite is uncovered rather than squeezed.
            p.rect.x = r.x + r.w - p.rect.w;
            p.fromX = 1 - f;
        } else {
            p.toX = f;
        }
    } else {
        // Screen y grows downwards, sprite fractions upwards.
        p.rect.h = r.h * f;
        if (origin == 1) {
            p.fromY = 1 - f;
        } else {
            p.rect.y = r.y + r.h - p.rect.h;
            p.toY = f;
        }
    }
    return p;
}

void Image::SetNativeSize() {
    if (!sprite || sprite->pixelsPerUnit <= 0) return;
    // The lower bound keeps a zero multiplier from dividing by zero.
    float k = kReferencePixelsPerUnit / sprite->pixelsPerUnit / std::max(0.0001f, pixelsPerUnitMultiplier);
    rectTransform()->SetSizeDelta({sprite->width * k, sprite->height * k});
}

void Image::Draw(UIDrawContext& ctx) {
    Color c = DrawColor(ctx.alpha);
    if (c.a <= 0) return;
    Graphics& g = ctx.graphics;
    SDL_FRect r = ctx.rect;
    const Sprite* s = sprite.get();
    if (s && preserveAspect && type != Type::Sliced) r = FitAspect(r, *s);

    if (type == Type::Filled) {
        if (fillAmount <= 0) return;
        FillPart part = FilledPart(r, fillMethod, fillOrigin, fillAmount);
        if (s)
            g.DrawSpritePart(s, part.rect, c, part.fromX, part.toX, part.fromY, part.toY);
        else
            g.FillRect(part.rect, c);
        return;
    }
    if (!s) {
        g.FillRect(r, c);
        return;
    }
    // A Sliced sprite without borders falls through to the plain stretch at the end.
    bool hasBorder = s->border[0] > 0 || s->border[1] > 0 || s->border[2] > 0 || s->border[3] > 0;
    if (type == Type::Sliced && hasBorder) {
        float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : kReferencePixelsPerUnit;
        float borderScale =
            ctx.scale * (kReferencePixelsPerUnit / ppu) / std::max(0.0001f, pixelsPerUnitMultiplier);
        g.DrawSliced(s, r, c, borderScale);
        return;
    }
    g.DrawSprite(s, r, c);
}

}  // namespace engine

/*
 * Draws a label as a single texture that TextCache supplies for a request of text, size, style,
 * colours and wrapping. Draw builds the request, lets best fit lower its pixel size where that is
 * on, then aligns the texture in the rectangle. The best-fit result is kept in fit_ together with
 * the inputs it was found for, so the search runs again only when one of them changes.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/render/Graphics.h"
#include "engine/ui/TextCache.h"

namespace engine {

namespace {
Uint8 To8(float v) {
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, not 127.
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}
int LongestWordWidth(TextCache& cache, const std::string& text, int px, FontStyle style) {
    int longest = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        int w = 0, h = 0;
        // Neighbouring separators leave an empty stretch, which is skipped; a word that cannot be
        // measured counts as width 0.
        if (end > start && cache.Measure(text.substr(start, end - start), px, style, &w, &h))
            longest = std::max(longest, w);
        start = end + 1;
    }
    return longest;
}
}  // namespace

float Text::sizeScale = 1;
KESTRUN_STATIC_RESET(TextSizeScale, [] { Text::sizeScale = 1; });

void Text::Draw(UIDrawContext& ctx) {
    if (text.empty()) return;
    Color c = Graphics::MapTint(DrawColor(ctx.alpha));
    if (c.a <= 0) return;
    SDL_Renderer* r = ctx.graphics.sdl();
    int px = static_cast<int>(std::lround(fontSize * sizeScale * ctx.scale));
    if (!r || px < 1) return;

    TextCache::Request q;
    q.text = text;
    q.pixelSize = px;
    q.style = fontStyle;
    // The text colour is requested opaque and the tint's alpha is applied to the finished texture
    // below, so a fade in alpha alone leaves the request unchanged and fades the outline too.
    q.color = {To8(c.r), To8(c.g), To8(c.b), 255};
    if (outlineWidth > 0) {
        q.outlinePixels = std::max(1, static_cast<int>(std::lround(outlineWidth * ctx.scale)));
        q.outlineColor = {To8(outlineColor.r), To8(outlineColor.g), To8(outlineColor.b), To8(outlineColor.a)};
    }
    float alignX = HorizontalAlignment(alignment), alignY = VerticalAlignmentFromTop(alignment);
    // Turns 0, 0.5 and 1 into 0, 1 and 2.
    q.align = static_cast<int>(alignX * 2 + 0.5f);
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        q.wrapWidth = std::max(1, static_cast<int>(ctx.rect.w));

    const long frame = Time::frameCount();
    const TextCache::Entry* e = nullptr;
    if (resizeTextForBestFit) {
        const int w = static_cast<int>(std::ceil(ctx.rect.w)), h = static_cast<int>(std::ceil(ctx.rect.h));
        // Capped at px, so a minimum above the base size never enlarges the text.
        const int minPx =
            std::min(px, std::max(1, static_cast<int>(std::lround(resizeTextMinSize * ctx.scale))));
        const bool same = fit_.px > 0 && fit_.text == text && fit_.basePx == px && fit_.minPx == minPx &&
                          fit_.w == w && fit_.h == h && fit_.wrap == q.wrapWidth &&
                          fit_.outline == q.outlinePixels && fit_.style == fontStyle;
        if (same) {
            q.pixelSize = fit_.px;
            e = ctx.textCache.Get(r, q, frame);
        } else {
            auto fitsAt = [&](int size) {
                q.pixelSize = size;
                e = ctx.textCache.Get(r, q, frame);
                // No entry counts as fitting, which ends the search with nothing to draw. The
                // outline is taken off both sides and one pixel is tolerated: with an outline of
                // 3, an entry 207 wide passes for a width of 200.
                bool fits = !e || (e->width - 2 * q.outlinePixels <= w + 1 &&
                                   e->height - 2 * q.outlinePixels <= h + 1);
                // Wrapping breaks a word that is wider than the line: that does not fit either.
                if (fits && e && q.wrapWidth > 0)
                    fits = LongestWordWidth(ctx.textCache, text, size, fontStyle) < q.wrapWidth;
                return fits;
            };
            // Shrink in steps of about 6 % until the glyphs (without their outline) fit, then take
            // the largest size that fits between that and the last step that did not, so a larger
            // base size never ends smaller.
            int tooLarge = 0;
            bool fits = false;
            // From 64 the sizes tried are 60, 56, 52 and so on. The search ends at minPx even if
            // the text is still too large there.
            for (int size = px;; size = std::max(minPx, std::min(size - 1, size * 15 / 16))) {
                fits = fitsAt(size);
                if (fits || size <= minPx) break;
                tooLarge = size;
            }
            if (fits && tooLarge > q.pixelSize + 1) {
                int lo = q.pixelSize, hi = tooLarge - 1;
                while (lo < hi) {
                    // Rounds up so that lo moves on when hi is just one above it. If 60 failed and
                    // 56 fitted, the range is 56 to 59 and 58 is tried first.
                    int mid = (lo + hi + 1) / 2;
                    if (fitsAt(mid))
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                // The last size tried may have been one that failed, so this sets both q.pixelSize
                // and e back to the size chosen.
                fitsAt(lo);
            }
            fit_ = Fit{text, px, minPx, w, h, q.wrapWidth, q.outlinePixels, fontStyle, q.pixelSize};
        }
    } else {
        e = ctx.textCache.Get(r, q, frame);
        fit_.px = px;
    }
    if (!e) return;
    // Whole pixels keep the glyphs crisp.
    SDL_FRect dst{std::round(ctx.rect.x + (ctx.rect.w - e->width) * alignX),
                  std::round(ctx.rect.y + (ctx.rect.h - e->height) * alignY), static_cast<float>(e->width),
                  static_cast<float>(e->height)};
    // SDL keeps this value on the texture until it is changed, so it is set before each draw.
    SDL_SetTextureAlphaMod(e->texture, To8(c.a));
    Graphics::CountDrawCall();
    SDL_RenderCopyF(r, e->texture, nullptr, &dst);
}

}  // namespace engine

#pragma once
// A sprite (or a plain colour when it has none) filling its rectangle.
#include <SDL.h>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
  public:
    enum class Type {
        Simple,  // stretched over the rectangle
        Sliced,  // nine-slice: the sprite's borders keep their size
        Filled,  // only fillAmount of it, for bars
    };
    enum class FillMethod { Horizontal, Vertical };

    SpritePtr sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from the top.
    int fillOrigin = 0;
    /// 0..1, Filled only.
    float fillAmount = 1;
    /// Simple and Filled: keep the sprite's proportions, centred in the rectangle.
    bool preserveAspect = false;
    /// Sliced: larger values draw the borders thinner.
    float pixelsPerUnitMultiplier = 1;

    /// Where a Filled image draws on screen (rect y down) and which part of the sprite it shows
    /// (fractions from the left and the bottom).
    struct FillPart {
        SDL_FRect rect;
        float fromX, toX, fromY, toY;
    };
    static FillPart FilledPart(const SDL_FRect& rect, FillMethod method, int origin, float amount);

    /// Sizes the rectangle to the sprite's pixels (at 100 pixels per unit: one pixel, one canvas unit).
    void SetNativeSize();
    void Draw(UIDrawContext& ctx) override;
};

}  // namespace engine

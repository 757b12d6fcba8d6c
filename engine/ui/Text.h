#pragma once
// A text label drawn in DejaVu Sans (see TextCache), placed in its rectangle by alignment.
#include <string>

#include "engine/Math.h"
#include "engine/ui/FontStyle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Text : public Graphic {
  public:
    enum class HorizontalWrapMode { Wrap, Overflow };

    std::string text;
    int fontSize = 48;  // in canvas units (the 1080 x 1920 design resolution)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Wrap: lines break at the rectangle's width. Overflow: only at line breaks.
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    /// Outline around the glyphs, in canvas units; 0 draws none.
    float outlineWidth = 0;
    Color outlineColor = Color::black();
    /// Best fit: a text too large for its rectangle is drawn smaller, down to
    /// resizeTextMinSize, so no translation runs out of its place.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;  // canvas units

    /// Every text's size is multiplied by this (1: as set; the larger-text setting raises it).
    /// Texts with best fit still shrink into their rectangles, so layouts keep their shape.
    static float sizeScale;

    /// The pixel size the last draw used (after best fit); 0 before the first draw.
    int drawnPixelSize() const { return fit_.px; }

    void Draw(UIDrawContext& ctx) override;

  private:
    // The best-fit result for the request it was found for, so it is searched once.
    struct Fit {
        std::string text;
        int basePx = 0, minPx = 0, w = 0, h = 0, wrap = 0, outline = 0;
        FontStyle style = FontStyle::Normal;
        int px = 0;
    } fit_;
};

}  // namespace engine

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

    void Draw(UIDrawContext& ctx) override;
};

}  // namespace engine

#pragma once
// Base of the UI elements that draw (Image, RawImage, Text) and that the pointer can hit.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UIDrawContext.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
  public:
    Color color = Color::white();
    /// Whether the pointer hits this graphic. An invisible (alpha 0) graphic still blocks and
    /// receives taps, which is how screen-covering input areas work.
    bool raycastTarget = true;
    /// Transition tint set by buttons and toggles; multiplies color when drawn.
    Color tint = Color::white();

    /// The element's RectTransform; one is added when the object has none.
    RectTransform* rectTransform();
    Canvas* canvas() const;

    /// The colour to draw with: color x tint, alpha also x the groups' alpha.
    Color DrawColor(float groupAlpha) const;
    /// Draws into ctx.rect. Called by the UI pass for active, enabled graphics only.
    virtual void Draw(UIDrawContext& ctx) = 0;

    void Awake() override;
};

}  // namespace engine

#pragma once
// The passes over every canvas that the UI systems share: layout (layout groups, then each
// RectTransform written into its Transform) and the list of graphics in drawing order, which
// the renderer walks forwards and the pointer raycast walks backwards.
#include <vector>

#include "engine/Math.h"

namespace engine {

class Canvas;
class Graphic;

struct UIDrawItem {
    Graphic* graphic;
    Canvas* canvas;       // the root canvas
    float alpha;          // product of the CanvasGroup alphas above
    bool blocksRaycasts;  // no CanvasGroup above says otherwise
    bool interactable;    // no CanvasGroup above says otherwise
    int layerRank;
    int sortingOrder;
    /// A RectMask2D above clips the graphic to `clip` (screen pixels, bottom-left origin).
    bool clipped = false;
    Rect clip{};

    /// Whether a screen point lies inside the clip (always, when not clipped).
    bool ClipContains(Vec2 p) const {
        return !clipped ||
               (p.x >= clip.x && p.x < clip.x + clip.width && p.y >= clip.y && p.y < clip.y + clip.height);
    }
};

class UILayout {
  public:
    /// Active, enabled root canvases in scene order (survivors first) and creation order.
    static std::vector<Canvas*> RootCanvases();
    /// Layout groups (parents before children), then every RectTransform below each canvas.
    static void Update();
    /// Active, enabled graphics of visible canvases, first drawn first. Canvases on the
    /// "Hidden" layer are left out.
    static std::vector<UIDrawItem> DrawList();
};

}  // namespace engine

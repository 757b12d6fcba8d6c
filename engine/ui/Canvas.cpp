/*
 * Works out a canvas's scale, size and place in the sorting order. Scale and size always come from
 * the outermost canvas and the current screen, computed on each call, while sorting is inherited
 * from the nearest canvas above unless overridden. Awake makes sure the object has a
 * RectTransform.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StaticResets.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {
std::set<std::string>& ReportedLayers() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

KESTRUN_STATIC_RESET(Canvas, [] { ReportedLayers().clear(); });

Canvas* Canvas::rootCanvas() const {
    // Walks all the way up without stopping at the first canvas found, so the last one assigned is
    // the outermost.
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return ScaleFactorFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                          root->referenceResolution, root->matchWidthOrHeight, root->screenMatchMode);
}

Vec2 Canvas::canvasSize() const {
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

int Canvas::sortingLayerRank() const {
    if (isRootCanvas() || overrideSorting) return SortingLayerRank(sortingLayerName);
    // Starting from the parent keeps this canvas from finding itself. The call then repeats
    // upwards until a root or an overriding canvas answers.
    Transform* p = transform()->parent();
    Canvas* above = p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    return above ? above->sortingLayerRank() : SortingLayerRank(sortingLayerName);
}

int Canvas::effectiveSortingOrder() const {
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    Transform* p = transform()->parent();
    Canvas* above = p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    return above ? above->effectiveSortingOrder() : sortingOrder;
}

int Canvas::SortingLayerRank(const std::string& name) {
    if (name == "Hidden") return kHiddenLayerRank;
    if (name == "Default") return 1;
    if (name == "PopUp") return 2;
    // Insert succeeds only the first time a name is seen, which limits the warning to one per name
    // until the static reset clears the set.
    if (ReportedLayers().insert(name).second)
        Debug::LogWarning("Sorting layer '" + name + "' is unknown; drawing it as 'Default'");
    return 1;
}

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match, ScreenMatchMode mode) {
    // Guards the divisions and logarithms below; callers can divide by the result.
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    if (mode == ScreenMatchMode::Expand) return std::min(screen.x / reference.x, screen.y / reference.y);
    float m = std::clamp(match, 0.f, 1.f);
    float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    // Blending logarithms averages the ratios geometrically: 1080 x 960 against 1080 x 1920 at 0.5
    // gives 2^-0.5, about 0.71, not 0.75.
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::ForceUpdateCanvases() {
    UILayout::Update();
}

void Canvas::Awake() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) rt = gameObject()->AddComponent<RectTransform>();
    rt->Sync();
}

}  // namespace engine

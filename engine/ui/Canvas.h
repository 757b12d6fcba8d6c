#pragma once
// A screen-space overlay on which UI elements are laid out and drawn.
//
// A root canvas (one with no Canvas above it) covers the screen. Its units are those of the
// 1080 x 1920 design resolution, scaled to the screen like a canvas scaler. By default it matches
// width and height half and half: scale = 2^lerp(log2(w / 1080), log2(h / 1920), 0.5). At
// 540 x 960 one canvas unit is half a pixel. In the Expand mode the scale is the smaller of
// w / 1080 and h / 1920, so the canvas is never narrower nor shorter than the design: a layout
// made for the design fits every window, and the extra room lies beside or above it.
//
// Sorting: canvases draw by sorting layer ("Hidden" < "Default" < "PopUp"), then sortingOrder,
// then scene and hierarchy order; later ones lie on top and are hit first. A canvas on "Hidden"
// is neither drawn nor hit. A nested canvas belongs to its parent's place unless it sets
// overrideSorting. A disabled Canvas hides everything below it.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class ScreenMatchMode {
    MatchWidthOrHeight,  // blend of the two scales by matchWidthOrHeight
    Expand,              // the smaller scale: the whole design resolution stays on screen
};

class Canvas : public Component {
  public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    /// Nested canvases only: sort by this canvas's layer and order instead of the parent's.
    bool overrideSorting = false;
    /// Design resolution of the layout, in canvas units (root canvases only).
    Vec2 referenceResolution{1080, 1920};
    /// 0 scales by the width, 1 by the height, 0.5 by both equally (root canvases only).
    float matchWidthOrHeight = 0.5f;
    /// How the scale follows the screen (root canvases only).
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    /// Screen pixels per canvas unit at the current screen size (the root canvas's).
    float scaleFactor() const;
    /// Rank of the layer this canvas draws in (its own or, when nested without
    /// overrideSorting, its parent's): 0 Hidden, 1 Default, 2 PopUp.
    int sortingLayerRank() const;
    int effectiveSortingOrder() const;

    static constexpr int kHiddenLayerRank = 0;
    /// 0 "Hidden", 1 "Default", 2 "PopUp"; an unknown name is logged once and counts as Default.
    static int SortingLayerRank(const std::string& layerName);
    static float ScaleFactorFor(Vec2 screenSize, Vec2 referenceResolution = {1080, 1920}, float match = 0.5f,
                                ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);
    /// The root canvas's size in canvas units at the current screen size.
    Vec2 canvasSize() const;
    /// Runs layout groups and writes every canvas's layout into its Transforms now.
    static void ForceUpdateCanvases();

    void Awake() override;
};

}  // namespace engine

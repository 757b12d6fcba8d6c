// Canvas scaling, RectTransform layout math and the grid and horizontal layout groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// The expected rectangle is in screen pixels with y growing upward from the bottom-left corner, so
// want.y is the bottom edge. The 0.01 tolerance absorbs float rounding from scaling. EXPECT rather
// than ASSERT lets one failing edge be reported together with the other three.
void ExpectRect(const Rect& r, Rect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 0.01f) << what;
    EXPECT_NEAR(r.y, want.y, 0.01f) << what;
    EXPECT_NEAR(r.width, want.width, 0.01f) << what;
    EXPECT_NEAR(r.height, want.height, 0.01f) << what;
}

// GoogleTest builds a new fixture for every test, so elements and settings added to one canvas do
// not reach the next test.
class UILayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Screen size is set through a static call and several tests change it, so it is put back
        // here before the canvas is created.
        Screen::SetSize(1080, 1920);  // the design resolution: one canvas unit is one pixel
        canvas = RectTransform::Create("Canvas");
        canvas->gameObject()->AddComponent<Canvas>();
    }
    // Size is in canvas units. Anchors and pivot stay at their defaults, which the tests below
    // rely on being the parent's centre: an anchored position of (0, 0) centres the element in its
    // parent.
    RectTransform* Element(const std::string& name, RectTransform* parent, Vec2 size) {
        RectTransform* rt = RectTransform::Create(name, parent->transform());
        rt->SetSizeDelta(size);
        return rt;
    }
    /// Left and top insets of child inside parent, in pixels.
    static Vec2 Insets(RectTransform* parent, RectTransform* child) {
        // Screen y grows upward, so the top inset is the difference of the two top edges. The grid
        // panel below has its top at 710 + 500 = 1210 and cell 0 has its top at 1065, giving 145.
        Rect p = parent->screenRect(), c = child->screenRect();
        return {c.x - p.x, (p.y + p.height) - (c.y + c.height)};
    }

    Engine engine;
    RectTransform* canvas = nullptr;
};

// The default scale is the geometric mean of width / 1080 and height / 1920. For 1080 x 960 that
// is sqrt(1 * 0.5) = 0.7071, where a plain average would give 0.75.
TEST(CanvasScale, MatchesWidthAndHeightHalfAndHalf) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    for (Case c : std::vector<Case>{
             {{1080, 1920}, 1}, {{540, 960}, 0.5f}, {{1080, 960}, 0.70711f}, {{2160, 1920}, 1.41421f}})
        EXPECT_NEAR(Canvas::ScaleFactorFor(c.screen), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
}

// The match value 0.5 is passed but must not influence Expand: 1280 x 720 gives min(1.185, 0.375)
// = 0.375, while half-and-half would give about 0.667. The 540 x 1400 case is the one limited by
// width.
TEST(CanvasScale, ExpandKeepsTheWholeDesignOnScreen) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The smaller of width / 1080 and height / 1920: the canvas is at least 1080 x 1920 units.
    for (Case c : std::vector<Case>{{{1080, 1920}, 1},
                                    {{1280, 720}, 0.375f},
                                    {{2048, 1536}, 0.8f},
                                    {{800, 700}, 700.f / 1920},
                                    {{540, 1400}, 0.5f}})
        EXPECT_NEAR(Canvas::ScaleFactorFor(c.screen, {1080, 1920}, 0.5f, ScreenMatchMode::Expand), c.scale,
                    1e-4f)
            << c.screen.x << "x" << c.screen.y;
}

TEST_F(UILayoutTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        Rect screen;
    };
    // Size is the anchor span times the parent size plus sizeDelta; the pivot point lies at the
    // anchors plus the anchored position. For "stretched across", width is 1080 - 100 = 980 and
    // the pivot is at (540, 960 - 100), so the lower-left corner is (540 - 490, 860 - 100) = (50,
    // 760).
    const std::vector<Case> cases = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {440, 910, 200, 100}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {100, 80}, {50, -60}, {50, 1780, 100, 80}},
        {"bottom-right pivot", {1, 0}, {1, 0}, {1, 0}, {100, 50}, {-10, 10}, {970, 10, 100, 50}},
        {"stretched across", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-100, 200}, {0, -100}, {50, 760, 980, 200}},
        {"stretched over all", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {-10, -10}, {10, 20, 1040, 1860}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Element(c.name, canvas, {});
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        // Size and position are written after anchors and pivot, so the case's values are the last
        // ones set.
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        ExpectRect(rt->screenRect(), c.screen, c.name);
    }
}

TEST_F(UILayoutTest, OffsetsAreTheCornersAgainstTheAnchors) {
    RectTransform* rt = Element("stretch", canvas, {});
    rt->StretchToParent();
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    ExpectRect(rt->screenRect(), {10, 20, 1040, 1860}, "offsets");
    // sizeDelta is offsetMax - offsetMin: (-30 - 10, -40 - 20). With a centred pivot the anchored
    // position is the midpoint of the two offsets: ((10 - 30) / 2, (20 - 40) / 2).
    EXPECT_EQ(rt->sizeDelta(), (Vec2{-40, -60}));
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{-10, -10}));
    EXPECT_EQ(rt->offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rt->offsetMax(), (Vec2{-30, -40}));
}

TEST_F(UILayoutTest, ResizingTheWindowKeepsTheLayout) {
    RectTransform* bar = Element("bar", canvas, {});
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({0, 200});
    RectTransform* button = Element("button", bar, {100, 100});
    button->SetAnchors({1, 0.5f}, {1, 0.5f});
    button->SetAnchoredPosition({-80, 0});
    ExpectRect(button->screenRect(), {950, 1770, 100, 100}, "1080x1920");

    Screen::SetSize(540, 960);
    // Layout is brought up to date with the new screen size before rectangles are read. At scale
    // 0.5 the 200 unit bar is 100 pixels high, and the button's centre sits 80 * 0.5 = 40 pixels
    // from the right edge.
    Canvas::ForceUpdateCanvases();
    ExpectRect(bar->screenRect(), {0, 860, 540, 100}, "bar at 540x960");
    ExpectRect(button->screenRect(), {475, 885, 50, 50}, "button at 540x960");
    EXPECT_EQ(button->anchoredPosition(), (Vec2{-80, 0}));

    Screen::SetSize(1080, 960);  // wider: canvas units grow to fill it
    Canvas::ForceUpdateCanvases();
    // Here the scale is about 0.7071, so the bar is 141.42 pixels high. Taking it from the canvas
    // keeps this check about placement; the scale value itself is covered by the CanvasScale
    // tests.
    float s = canvas->canvasScale();
    ExpectRect(bar->screenRect(), {0, 960 - 200 * s, 1080, 200 * s}, "bar at 1080x960");
}

TEST_F(UILayoutTest, MovingTheTransformMovesTheElement) {
    RectTransform* rt = Element("moved", canvas, {100, 100});
    // A world position is in pixels, and writing it must update the anchored position: (600, 1000)
    // minus the canvas centre (540, 960) is (60, 40). That offset is what survives the resize,
    // giving 270 + 30 and 480 + 20.
    rt->transform()->SetPosition({600, 1000, 0});
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{60, 40}));
    Screen::SetSize(540, 960);
    Canvas::ForceUpdateCanvases();
    Vec3 p = rt->transform()->position();
    EXPECT_NEAR(p.x, 300, 0.01f);
    EXPECT_NEAR(p.y, 500, 0.01f);
}

TEST_F(UILayoutTest, ReparentingKeepsTheAnchoredPlaceOrTheWorldPlace) {
    RectTransform* left = Element("left", canvas, {200, 200});
    left->SetAnchoredPosition({-300, 0});
    RectTransform* right = Element("right", canvas, {200, 200});
    right->SetAnchoredPosition({300, 0});

    RectTransform* a = Element("a", left, {50, 50});
    a->SetAnchoredPosition({20, 0});
    a->transform()->SetParent(right->transform(), false);  // same place in the new parent
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(a->anchoredPosition(), (Vec2{20, 0}));
    EXPECT_NEAR(a->screenCenter().x, 540 + 300 + 20, 0.01f);

    RectTransform* b = Element("b", left, {50, 50});
    b->SetAnchoredPosition({20, 0});
    // The element's centre stays at x = 260 while its new parent's centre is at 840, so the
    // anchored x has to become 260 - 840 = -580.
    b->transform()->SetParent(right->transform(), true);  // stays where it is on screen
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(b->screenCenter().x, 540 - 300 + 20, 0.01f);
    EXPECT_NEAR(b->anchoredPosition().x, -580, 0.01f);
}

TEST_F(UILayoutTest, ElementsScaleWithTheCanvas) {
    Screen::SetSize(540, 960);
    RectTransform* rt = Element("half", canvas, {200, 100});
    rt->SetAnchoredPosition({100, 0});
    // The 100 unit offset becomes 50 pixels and the 200 unit width becomes 100. Hit testing also
    // uses pixels: x = 320 is the centre, and 260 lies 10 pixels left of the edge at 270.
    ExpectRect(rt->screenRect(), {270 + 50 - 50, 480 - 25, 100, 50}, "scaled");
    EXPECT_TRUE(rt->ContainsScreenPoint({320, 480}));
    EXPECT_FALSE(rt->ContainsScreenPoint({260, 480}));
}

TEST_F(UILayoutTest, GridPlacesCellsRowByRowAlignedInThePanel) {
    RectTransform* panel = Element("panel", canvas, {1000, 500});
    auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 100};
    grid->spacing = {20, 10};
    grid->childAlignment = TextAnchor::MiddleCenter;
    std::vector<RectTransform*> cells;
    // The cells start at 10 x 10 so that the later size check proves the grid imposes cellSize.
    for (int i = 0; i < 7; ++i) cells.push_back(Element("cell" + std::to_string(i), panel, {10, 10}));
    RectTransform* hidden = Element("inactive", panel, {10, 10});
    hidden->gameObject()->SetActive(false);  // takes no place
    Canvas::ForceUpdateCanvases();

    int columns, rows;
    // These counts are how many cells fit, not how many are used. Seven children in four columns
    // fill two rows, and alignment works on that used block.
    grid->CellCounts(7, columns, rows);
    EXPECT_EQ(columns, 4);  // floor((1000 + 20) / 220)
    EXPECT_EQ(rows, 4);     // floor((500 + 10) / 110)
    // Two rows used: a block of 860 x 210 centred in 1000 x 500 starts at (70, 145).
    struct Case {
        int index;
        Vec2 insets;
    };
    // Steps are 220 across and 110 down, so cell 6 is at 70 + 2 * 220 = 510 and 145 + 110 = 255.
    // The short second row starts at the block's left edge instead of being centred by itself.
    for (Case c : std::vector<Case>{{0, {70, 145}}, {3, {730, 145}}, {4, {70, 255}}, {6, {510, 255}}}) {
        Vec2 in = Insets(panel, cells[c.index]);
        EXPECT_NEAR(in.x, c.insets.x, 0.01f) << "cell " << c.index;
        EXPECT_NEAR(in.y, c.insets.y, 0.01f) << "cell " << c.index;
        EXPECT_EQ(cells[c.index]->size(), (Vec2{200, 100}));
    }

    grid->childAlignment = TextAnchor::UpperLeft;
    // Padding is ordered left, right, top, bottom.
    grid->padding = {15, 0, 25, 0};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Four columns would still fit the panel, which would put cell 4 first in its row; the fixed
    // count of three makes it second.
    grid->constraintCount = 3;
    Canvas::ForceUpdateCanvases();
    Vec2 in = Insets(panel, cells[4]);  // second row, second column
    EXPECT_NEAR(in.x, 15 + 220, 0.01f);
    EXPECT_NEAR(in.y, 25 + 110, 0.01f);
}

TEST_F(UILayoutTest, HorizontalRowKeepsChildSizes) {
    RectTransform* row = Element("row", canvas, {1000, 200});
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    h->padding = {10, 20, 5, 15};
    h->spacing = 30;
    std::vector<RectTransform*> kids = {Element("a", row, {100, 50}), Element("b", row, {200, 80}),
                                        Element("c", row, {150, 100})};

    struct Case {
        TextAnchor alignment;
        bool expand;
        std::vector<float> x;
        std::vector<float> top;
    };
    // For LowerRight the row starts at 10 + 460 = 470, and child "a" has its top at 5 + 180 - 50 =
    // 135. With expansion, "b" starts at 10 + 100 + 153.33 + 30 = 293.33.
    const std::vector<Case> cases = {
        {TextAnchor::UpperLeft, false, {10, 140, 370}, {5, 5, 5}},
        // 510 wide in 970: starts at 10 + 230; heights centred in 180.
        {TextAnchor::MiddleCenter, false, {240, 370, 600}, {70, 55, 45}},
        {TextAnchor::LowerRight, false, {470, 600, 830}, {135, 105, 85}},
        // 460 spare over three slots of +153.33 each, children at the slot's left.
        {TextAnchor::UpperLeft, true, {10, 293.33f, 676.67f}, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        h->childAlignment = c.alignment;
        h->childForceExpandWidth = c.expand;
        // One group is reused for the whole table, so a forced update must replace the positions
        // left by the previous case.
        Canvas::ForceUpdateCanvases();
        for (size_t i = 0; i < kids.size(); ++i) {
            Vec2 in = Insets(row, kids[i]);
            EXPECT_NEAR(in.x, c.x[i], 0.01f)
                << "child " << i << " alignment " << static_cast<int>(c.alignment);
            EXPECT_NEAR(in.y, c.top[i], 0.01f)
                << "child " << i << " alignment " << static_cast<int>(c.alignment);
        }
        // Expansion widens the slots, not the children, so "b" keeps its size in the last case
        // too.
        EXPECT_EQ(kids[1]->size(), (Vec2{200, 80}));
    }
}

}  // namespace

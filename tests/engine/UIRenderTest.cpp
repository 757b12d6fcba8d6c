// The UI pass on a real (software) renderer: text lands where its alignment puts it, faded and
// hidden canvases draw nothing, and text textures are cached and freed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextCache.h"
#include "engine/ui/UIRenderer.h"

using namespace engine;

namespace {

struct Bounds {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // lit pixels, top-left origin, inclusive
    bool empty() const { return x1 < 0; }
};

class UIRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (TextCache::FontPath(FontStyle::Normal).empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
        // A software renderer on a plain surface: no video subsystem needed.
        Screen::SetSize(540, 960);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        InstallInputAndUI(engine);
        ui = engine.GetSystem<UIRenderer>();
        RectTransform* c = RectTransform::Create("Canvas");
        canvas = c->gameObject()->AddComponent<Canvas>();
    }
    Text* Label(const std::string& s, TextAnchor a) {
        RectTransform* rt = RectTransform::Create("Label", canvas->transform());
        rt->SetSizeDelta({600, 400});  // 300 x 200 pixels at 540 x 960, centred: x 120..420, y 380..580
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->text = s;
        t->fontSize = 60;
        t->alignment = a;
        return t;
    }
    void TearDown() override {
        // Images and texts give back their textures before the renderer goes, as at app exit.
        engine.Shutdown();
        if (renderer) {
            Graphics::ReleaseRenderer(renderer);
            SDL_DestroyRenderer(renderer);
        }
        if (surface) SDL_FreeSurface(surface);
    }
    void DrawOnly() {
        SDL_Renderer* r = renderer;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        Graphics g(r);
        ui->DrawCanvases(g);
    }
    Bounds Draw() {
        DrawOnly();
        SDL_Renderer* r = renderer;
        std::vector<Uint32> px(540 * 960);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 540 * 4);
        Bounds b;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x)
                if ((px[y * 540 + x] & 0xFF) > 128) {  // blue channel of white text
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }

    Uint32 PixelAt(int x, int y) {
        Uint32 p = 0;
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return p & 0xFFFFFF;
    }

    Engine engine;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    UIRenderer* ui = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UIRenderTest, TextSitsWhereItsAlignmentPutsIt) {
    Text* t = Label("Moves: 3", TextAnchor::UpperLeft);
    Bounds b = Draw();
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.x0, 120, 4);
    EXPECT_NEAR(b.y0, 380, 10);
    EXPECT_LT(b.x1, 300);

    t->alignment = TextAnchor::LowerRight;
    b = Draw();
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.x1, 420, 4);
    EXPECT_NEAR(b.y1, 580, 12);  // the font's descent sits below the baseline
    EXPECT_GT(b.x0, 240);

    t->alignment = TextAnchor::MiddleCenter;
    b = Draw();
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 270, 4);
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 480, 8);
}

// A wrapped text is broken at a space that belongs to neither line: two equal words centred
// one a line sit one above the other, neither pushed aside by the space between them.
TEST_F(UIRenderTest, WrappedLinesAreCentredWithoutTheSpaceTheyBrokeAt) {
    for (TextAnchor anchor : {TextAnchor::UpperCenter, TextAnchor::UpperLeft}) {
        SCOPED_TRACE(static_cast<int>(anchor));
        Text* t = Label("HHHHHHHHHH HHHHHHHHHH", anchor);  // one word a line in 300 pixels
        DrawOnly();
        std::vector<Uint32> px(540 * 960);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 540 * 4);
        // Left and right edges of the lit pixels of each text line (runs of lit rows).
        std::vector<std::pair<int, int>> lines;
        bool inLine = false;
        for (int y = 0; y < 960; ++y) {
            int x0 = -1, x1 = -1;
            for (int x = 0; x < 540; ++x)
                if ((px[y * 540 + x] & 0xFF) > 128) {
                    if (x0 < 0) x0 = x;
                    x1 = x;
                }
            if (x0 >= 0 && !inLine) lines.push_back({x0, x1});
            if (x0 >= 0 && inLine)
                lines.back() = {std::min(lines.back().first, x0), std::max(lines.back().second, x1)};
            inLine = x0 >= 0;
        }
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[1].first, lines[0].first, 1);
        EXPECT_NEAR(lines[1].second, lines[0].second, 1);
        t->gameObject()->SetActive(false);
    }
}

TEST(TextLineBreaks, BreakAtSpacesThatNoLineKeeps) {
    auto tenEach = [](const std::string& run) { return static_cast<int>(run.size()) * 10; };
    struct Case {
        const char* text;
        int width;
        const char* lines;
    } cases[] = {
        {"aaa bbb ccc", 70, "aaa bbb\nccc"},
        {"aaa bbb ccc", 30, "aaa\nbbb\nccc"},
        {"aaa  bbb", 50, "aaa\nbbb"},             // every space at the break goes
        {"aaa\nbbb ccc", 70, "aaa\nbbb ccc"},     // given breaks stay
        {"aaaaaaaaaa bb", 50, "aaaaaaaaaa\nbb"},  // a long word stays whole
        {"  aaa bbb", 60, "  aaa\nbbb"},          // a paragraph keeps its indent
        {"", 50, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextCache::BreakLines(c.text, c.width, tenEach), c.lines) << c.text;
}

TEST_F(UIRenderTest, BestFitShrinksTextThatWouldLeaveItsRectangle) {
    struct Case {
        const char* text;
        Text::HorizontalWrapMode wrap;
        bool bestFit;
        bool shrinks;
    };
    const Case cases[] = {
        {"OK", Text::HorizontalWrapMode::Wrap, true, false},  // fits: full size
        {"DATENSCHUTZERKLÄRUNG", Text::HorizontalWrapMode::Overflow, true, true},
        // One long word in a wrapping label: smaller rather than broken in two.
        {"КОНФИДЕНЦИАЛЬНОСТЬ", Text::HorizontalWrapMode::Wrap, true, true},
        {"DATENSCHUTZERKLÄRUNG", Text::HorizontalWrapMode::Overflow, false, false},
    };
    for (const Case& c : cases) {
        Text* t = Label(c.text, TextAnchor::MiddleCenter);
        t->horizontalOverflow = c.wrap;
        t->resizeTextForBestFit = c.bestFit;
        t->resizeTextMinSize = 10;
        Bounds b = Draw();
        ASSERT_FALSE(b.empty()) << c.text;
        EXPECT_EQ(t->drawnPixelSize() < 30, c.shrinks) << c.text << " at " << t->drawnPixelSize();
        if (c.bestFit) {
            EXPECT_GE(b.x0, 118) << c.text;
            EXPECT_LE(b.x1, 422) << c.text;
            EXPECT_LT(b.y1 - b.y0, 60) << c.text << ": one line";
        }
        Object::Destroy(t->gameObject());
        engine.Frame(1.f / 60.f);
    }
}

TEST_F(UIRenderTest, AMaskCutsWhatLiesBelowItToItsRectangle) {
    // A 200 x 100 pixel window (400 x 200 canvas units) over a larger white image, then a
    // smaller nested mask: drawing stops at the innermost edges.
    RectTransform* view = RectTransform::Create("View", canvas->transform());
    view->SetSizeDelta({400, 200});  // x 170..370, y 430..530 at 540 x 960
    view->gameObject()->AddComponent<RectMask2D>();
    RectTransform* big = RectTransform::Create("Big", view->transform());
    big->SetSizeDelta({800, 800});
    big->gameObject()->AddComponent<Image>();
    Bounds b = Draw();
    EXPECT_EQ(b.x0, 170);
    EXPECT_EQ(b.x1, 369);
    EXPECT_EQ(b.y0, 430);
    EXPECT_EQ(b.y1, 529);

    RectTransform* inner = RectTransform::Create("Inner", view->transform());
    inner->SetSizeDelta({100, 400});  // x 245..295, taller than the outer mask
    inner->gameObject()->AddComponent<RectMask2D>();
    big->transform()->SetParent(inner->transform(), false);
    b = Draw();
    EXPECT_EQ(b.x0, 245);
    EXPECT_EQ(b.x1, 294);
    EXPECT_EQ(b.y0, 430);
    EXPECT_EQ(b.y1, 529);
}

TEST_F(UIRenderTest, ABestFitWordThatBarelyFitsIsNeverBrokenAcrossLines) {
    // The word's natural size first, then boxes a few pixels either side of its width: the word
    // stays on one line (drawn smaller when the box is narrower), never "STOR" over "E".
    Text* t = Label("STORE", TextAnchor::MiddleCenter);
    t->fontStyle = FontStyle::Bold;
    t->fontSize = 40;
    t->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    Bounds natural = Draw();
    ASSERT_FALSE(natural.empty());
    const int width = natural.x1 - natural.x0 + 1, height = natural.y1 - natural.y0 + 1;
    t->horizontalOverflow = Text::HorizontalWrapMode::Wrap;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 20;
    for (int px = width - 3; px <= width + 3; ++px) {
        t->GetComponent<RectTransform>()->SetSizeDelta({2.f * px, 200});  // two canvas units a pixel
        Bounds b = Draw();
        ASSERT_FALSE(b.empty()) << px;
        EXPECT_LE(b.y1 - b.y0 + 1, height + 2) << "box " << px << " px wide: the word broke";
    }
}

TEST_F(UIRenderTest, FadedGroupsAndHiddenCanvasesDrawNothing) {
    Text* t = Label("Hello", TextAnchor::MiddleCenter);
    ASSERT_FALSE(Draw().empty());
    auto* group = t->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0;
    EXPECT_TRUE(Draw().empty());
    group->alpha = 1;
    canvas->sortingLayerName = "Hidden";
    EXPECT_TRUE(Draw().empty());
    canvas->sortingLayerName = "Default";
    canvas->SetEnabled(false);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(UIRenderTest, TextTexturesAreReusedAndFreedWhenNotDrawn) {
    Text* t = Label("1", TextAnchor::MiddleCenter);
    TextCache& cache = ui->textCache();
    Draw();
    Draw();
    EXPECT_EQ(cache.textureCount(), 1);
    t->text = "2";
    Draw();
    EXPECT_EQ(cache.textureCount(), 2);
    // "1" is no longer drawn: after two seconds of frames it is freed, "2" stays.
    for (int i = 0; i < 130; ++i) {
        engine.Frame(1.f / 60.f);
        DrawOnly();
    }
    EXPECT_EQ(cache.textureCount(), 1);
    t->text = "1";
    DrawOnly();
    EXPECT_EQ(cache.textureCount(), 2);
}

TEST_F(UIRenderTest, RawImageShowsTheUvPartCountedFromTheBottom) {
    // 2 x 2 picture: top row green, bottom row red.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surf, nullptr);
    auto* px = static_cast<Uint32*>(surf->pixels);
    int stride = surf->pitch / 4;
    px[0] = px[1] = 0xFF00FF00;
    px[stride] = px[stride + 1] = 0xFFFF0000;
    RectTransform* rt = RectTransform::Create("Picture", canvas->transform());
    rt->SetSizeDelta({200, 200});  // 100 x 100 pixels around the centre (270, 480)
    auto* raw = rt->gameObject()->AddComponent<RawImage>();
    raw->SetTexture(RawImage::AdoptSurface(surf));

    struct Case {
        Rect uv;
        Uint32 top, bottom;
    };
    for (Case c : std::vector<Case>{{{0, 0, 1, 1}, 0x00FF00, 0xFF0000},
                                    {{0, 0, 1, 0.5f}, 0xFF0000, 0xFF0000},
                                    {{0, 0.5f, 1, 0.5f}, 0x00FF00, 0x00FF00}}) {
        raw->uvRect = c.uv;
        DrawOnly();
        EXPECT_EQ(PixelAt(270, 440), c.top) << "uv y " << c.uv.y << " h " << c.uv.height;
        EXPECT_EQ(PixelAt(270, 520), c.bottom) << "uv y " << c.uv.y << " h " << c.uv.height;
    }
}

TEST(ImageFill, FilledPartGrowsFromItsOrigin) {
    const SDL_FRect r{10, 20, 100, 50};  // screen pixels, y down
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        SDL_FRect rect;
        float fromX, toX, fromY, toY;
    };
    using M = Image::FillMethod;
    const std::vector<Case> cases = {
        {M::Horizontal, 0, 0.25f, {10, 20, 25, 50}, 0, 0.25f, 0, 1},
        {M::Horizontal, 1, 0.25f, {85, 20, 25, 50}, 0.75f, 1, 0, 1},
        {M::Vertical, 0, 0.4f, {10, 50, 100, 20}, 0, 1, 0, 0.4f},  // from the bottom
        {M::Vertical, 1, 0.4f, {10, 20, 100, 20}, 0, 1, 0.6f, 1},  // from the top
        {M::Horizontal, 0, 3.f, {10, 20, 100, 50}, 0, 1, 0, 1},    // clamped
    };
    for (const Case& c : cases) {
        Image::FillPart p = Image::FilledPart(r, c.method, c.origin, c.amount);
        std::string what =
            "method " + std::to_string(static_cast<int>(c.method)) + " origin " + std::to_string(c.origin);
        EXPECT_FLOAT_EQ(p.rect.x, c.rect.x) << what;
        EXPECT_FLOAT_EQ(p.rect.y, c.rect.y) << what;
        EXPECT_FLOAT_EQ(p.rect.w, c.rect.w) << what;
        EXPECT_FLOAT_EQ(p.rect.h, c.rect.h) << what;
        EXPECT_FLOAT_EQ(p.fromX, c.fromX) << what;
        EXPECT_FLOAT_EQ(p.toX, c.toX) << what;
        EXPECT_FLOAT_EQ(p.fromY, c.fromY) << what;
        EXPECT_FLOAT_EQ(p.toY, c.toY) << what;
    }
}

}  // namespace

// What the render system puts on screen, read back from an offscreen display.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/GlowPass.h"
#include "engine/render/Graphics.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tilemap/Tilemap.h"
#include "support/LogCapture.h"

using namespace engine;
using rendertest::FixtureArt;
using rendertest::RenderScene;
using rendertest::Rgba;

namespace {

// A plain rectangle sprite (no picture file): w x h world units at 10 pixels per unit.
SpritePtr Block(float w, float h) {
    auto s = std::make_shared<Sprite>();
    s->name = "Block";
    s->width = static_cast<int>(w * 10);
    s->height = static_cast<int>(h * 10);
    s->pixelsPerUnit = 10;
    return s;
}

SpriteRenderer* AddSprite(const char* name, SpritePtr sprite, Vec3 at, Color color,
                          BlendMode blend = BlendMode::Alpha, int order = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->blend = blend;
    r->sortingOrder = order;
    return r;
}

// 100 x 100 pixels showing 10 x 10 world units: 10 pixels per unit, (0,0) at the centre.
class RenderTest : public ::testing::Test {
  protected:
    RenderScene scene{100, 100, 5};
};

TEST_F(RenderTest, SpriteWithoutPictureIsARectangleOfItsSize) {
    scene.render->glowEnabled = false;
    AddSprite("Block", Block(2, 1), {1, 1, 0}, {1, 0, 0, 1});
    scene.Frame();
    // World x 0..2, y 0.5..1.5 is pixels 50..70 x 55..65.
    EXPECT_EQ(scene.At(51, 56).r, 255);
    EXPECT_EQ(scene.At(68, 64).r, 255);
    EXPECT_EQ(scene.At(48, 60).r, 0);
    EXPECT_EQ(scene.At(60, 67).r, 0);
    EXPECT_EQ(scene.At(60, 53).r, 0);
}

TEST_F(RenderTest, AdditiveSpriteAddsToWhatIsBelow) {
    scene.render->glowEnabled = false;
    scene.camera->backgroundColor = {0.2f, 0.2f, 0.2f, 1};
    AddSprite("Alpha", Block(2, 2), {-2, 0, 0}, {0.4f, 0.4f, 0.4f, 1}, BlendMode::Alpha);
    AddSprite("Additive", Block(2, 2), {2, 0, 0}, {0.4f, 0.4f, 0.4f, 1}, BlendMode::Additive);
    scene.Frame();
    EXPECT_EQ(scene.AtWorld({-2, 0, 0}).g, 102);  // replaces the background
    EXPECT_EQ(scene.AtWorld({2, 0, 0}).g, 153);   // background + sprite
    EXPECT_EQ(scene.AtWorld({0, 3, 0}).g, 51);
}

TEST_F(RenderTest, GlowSpreadsALittleBeyondAdditiveSprites) {
    AddSprite("Glowing", Block(2, 2), {0, 0, 0}, {1, 1, 1, 1}, BlendMode::Additive);
    AddSprite("Flat", Block(2, 2), {0, 3.5f, 0}, {1, 1, 1, 1}, BlendMode::Alpha);
    scene.Frame();
    std::vector<Uint8> withGlow = scene.pixels;
    // Just outside the additive sprite's right edge (x = 1 unit) the glow shows...
    Rgba near = scene.AtWorld({1.3f, 0, 0});
    EXPECT_GT(near.sum(), 30) << near;
    // ...it fades with the distance...
    EXPECT_LT(scene.AtWorld({2.2f, 0, 0}).sum(), near.sum());
    // ...and is gone far away; opaque sprites do not glow.
    EXPECT_LT(scene.AtWorld({4.5f, -4.5f, 0}).sum(), 6);
    EXPECT_LT(scene.AtWorld({1.3f, 3.5f, 0}).sum(), 6);

    scene.render->glowEnabled = false;
    scene.Frame();
    EXPECT_EQ(scene.AtWorld({1.3f, 0, 0}).sum(), 0);
    EXPECT_EQ(scene.AtWorld({0, 0, 0}).sum(), 765);
}

struct OrderCase {
    const char* name;
    int redOrder, greenOrder;
    bool redCreatedFirst;
    bool redOnTop;
};

class SortingTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SortingTest, OrderDecidesWhichSpriteIsOnTop) {
    const OrderCase& c = GetParam();
    RenderScene scene(100, 100);
    scene.render->glowEnabled = false;
    auto red = [&] { AddSprite("Red", Block(2, 2), {0, 0, 0}, {1, 0, 0, 1}, BlendMode::Alpha, c.redOrder); };
    auto green = [&] {
        AddSprite("Green", Block(2, 2), {0.5f, 0, 0}, {0, 1, 0, 1}, BlendMode::Alpha, c.greenOrder);
    };
    if (c.redCreatedFirst) {
        red();
        green();
    } else {
        green();
        red();
    }
    scene.Frame();
    Rgba overlap = scene.AtWorld({0.2f, 0, 0});
    EXPECT_EQ(overlap.r, c.redOnTop ? 255 : 0) << overlap;
    EXPECT_EQ(overlap.g, c.redOnTop ? 0 : 255) << overlap;
}

INSTANTIATE_TEST_SUITE_P(Orders, SortingTest,
                         ::testing::Values(OrderCase{"HigherOrderWins", 1, 0, true, true},
                                           OrderCase{"HigherOrderWinsEvenIfOlder", 0, 1, false, false},
                                           OrderCase{"NegativeOrderBelow", -5, 0, false, false},
                                           OrderCase{"SameOrderNewerOnTop", 2, 2, true, false},
                                           OrderCase{"SameOrderNewerOnTopReversed", 2, 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HiddenCase {
    const char* name;
    std::function<void(SpriteRenderer*)> hide;
};

class HiddenRendererTest : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenRendererTest, DrawsNothing) {
    RenderScene scene(100, 100);
    SpriteRenderer* r = AddSprite("Sprite", Block(2, 2), {0, 0, 0}, {1, 1, 1, 1}, BlendMode::Additive);
    scene.Frame();
    ASSERT_GT(scene.AtWorld({0, 0, 0}).sum(), 0);  // drawn before it is hidden
    GetParam().hide(r);
    scene.Frame();
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1.2f, 0, 0}}) EXPECT_EQ(scene.AtWorld(p).sum(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HiddenRendererTest,
    ::testing::Values(
        HiddenCase{"InactiveObject", [](SpriteRenderer* r) { r->gameObject()->SetActive(false); }},
        HiddenCase{"DisabledRenderer", [](SpriteRenderer* r) { r->SetEnabled(false); }},
        HiddenCase{"InactiveParent",
                   [](SpriteRenderer* r) {
                       GameObject* parent = GameObject::Create("Parent");
                       r->transform()->SetParent(parent->transform());
                       parent->SetActive(false);
                   }},
        HiddenCase{"LayerOutsideTheMask",
                   [](SpriteRenderer* r) {
                       r->layer = 5;
                       Camera::main()->cullingMask = ~(1u << 5);
                   }},
        HiddenCase{"DestroyedObject", [](SpriteRenderer* r) { Object::Destroy(r->gameObject()); }},
        HiddenCase{"NoSprite", [](SpriteRenderer* r) { r->sprite = nullptr; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, TurnedAndMirroredSpritesKeepTheirPlace) {
    scene.render->glowEnabled = false;
    // 4 x 1 units turned a quarter: stands 1 wide and 4 tall.
    SpriteRenderer* turned = AddSprite("Turned", Block(4, 1), {-2, 0, 0}, {1, 0, 0, 1});
    turned->transform()->SetEulerAngles({0, 0, 90});
    // Mirrored by a negative scale: still covers the same rectangle.
    SpriteRenderer* mirrored = AddSprite("Mirrored", Block(2, 2), {2, 0, 0}, {0, 1, 0, 1});
    mirrored->transform()->SetLocalScale({-1, 1, 1});
    scene.Frame();
    EXPECT_EQ(scene.AtWorld({-2, 1.8f, 0}).r, 255);
    EXPECT_EQ(scene.AtWorld({-1.2f, 0, 0}).r, 0);
    EXPECT_EQ(scene.AtWorld({1.2f, 0.8f, 0}).g, 255);
    EXPECT_EQ(scene.AtWorld({2.8f, -0.8f, 0}).g, 255);
}

TEST_F(RenderTest, TrailDrawsARibbonUntilCleared) {
    scene.render->glowEnabled = false;
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({-4, 0, 0});
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->startWidth = trail->endWidth = 0.6f;
    trail->time = 5;
    trail->endColor = Color::white();
    for (int i = 0; i < 8; ++i) {
        ball->transform()->SetPosition({-4 + i * 0.5f, 0, 0});
        scene.Frame();
    }
    EXPECT_GE(trail->positionCount(), 7);
    EXPECT_GT(scene.AtWorld({-2, 0, 0}).sum(), 600);
    EXPECT_EQ(scene.AtWorld({-2, 1, 0}).sum(), 0);  // 0.6 wide: nothing a unit off its line

    trail->Clear();
    scene.Frame();
    for (float x = -4; x <= 0; x += 0.25f) EXPECT_EQ(scene.AtWorld({x, 0, 0}).sum(), 0) << x;
}

TEST_F(RenderTest, TrailAddsNoPointsWhileNotEmittingAndForgetsOldOnes) {
    GameObject* ball = GameObject::Create("Ball");
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    trail->emitting = false;
    for (int i = 0; i < 5; ++i) {
        ball->transform()->SetPosition({i * 1.f, 0, 0});
        scene.Frame();
    }
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = true;
    for (int i = 0; i < 3; ++i) {
        ball->transform()->SetPosition({i * 1.f, 1, 0});
        scene.Frame();
    }
    EXPECT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->GetPosition(0), (Vec3{0, 1, 0}));
    // Standing still adds nothing; after `time` the points are gone.
    for (int i = 0; i < 12; ++i) scene.Frame();
    EXPECT_EQ(trail->positionCount(), 1);  // the resting point, re-added when the others expired
    trail->emitting = false;
    for (int i = 0; i < 12; ++i) scene.Frame();
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, ScreenPassesDrawAfterTheWorldInTheirOrder) {
    scene.render->glowEnabled = false;
    AddSprite("World", Block(10, 10), {0, 0, 0}, {0, 0, 1, 1});
    std::vector<int> calls;
    auto fill = [&](int tag, Color c) {
        return [&calls, tag, c](Graphics& g) {
            calls.push_back(tag);
            g.FillRect({0, 0, 50, 100}, c);
        };
    };
    scene.render->AddScreenPass(10, fill(2, {0, 1, 0, 1}));
    scene.render->AddScreenPass(-1, fill(1, {1, 0, 0, 1}));
    int removed = scene.render->AddScreenPass(20, fill(3, {1, 1, 1, 1}));
    scene.render->RemoveScreenPass(removed);
    scene.Frame();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(scene.At(10, 50).g, 255);  // the later pass is on top
    EXPECT_EQ(scene.At(10, 50).r, 0);
    EXPECT_EQ(scene.At(90, 50).b, 255);  // the world below the passes
}

TEST_F(RenderTest, ThrowingRendererOrPassIsLoggedAndTheFrameGoesOn) {
    struct Broken : Renderer {
        void Draw(Graphics&, const Camera&) override { throw std::runtime_error("bad art"); }
    };
    scene.render->glowEnabled = false;
    GameObject::Create("Broken")->AddComponent<Broken>();
    AddSprite("After", Block(2, 2), {0, 0, 0}, {1, 1, 1, 1}, BlendMode::Alpha, 5);
    scene.render->AddScreenPass(0, [](Graphics&) { throw std::runtime_error("bad pass"); });
    testsupport::LogCapture log;
    scene.Frame();
    EXPECT_TRUE(log.Contains("bad art"));
    EXPECT_TRUE(log.Contains("bad pass"));
    EXPECT_EQ(scene.AtWorld({0, 0, 0}).sum(), 765);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderAndOnlyTheFirstMayClear) {
    scene.render->glowEnabled = false;
    scene.camera->backgroundColor = {0, 0, 1, 1};
    GameObject* overlayGo = GameObject::Create("Overlay Camera");
    overlayGo->transform()->SetPosition({0, 0, -10});
    Camera* overlay = overlayGo->AddComponent<Camera>();
    overlay->depth = 1;
    overlay->clearFlags = CameraClearFlags::Nothing;
    overlay->orthographicSize = 10;  // twice as far out: things look half as big
    SpriteRenderer* r = AddSprite("OnlyOverlay", Block(4, 4), {0, 0, 0}, {1, 0, 0, 1});
    r->layer = 3;
    scene.camera->cullingMask = ~(1u << 3);
    overlay->cullingMask = 1u << 3;
    scene.Frame();
    EXPECT_EQ(scene.render->lastStats().cameras, 2);
    EXPECT_EQ(scene.At(50, 50).r, 255);  // drawn by the overlay
    EXPECT_EQ(scene.At(50, 62).r, 0);    // 4 units at the overlay's 5 px per unit: 20 px wide
    EXPECT_EQ(scene.At(50, 62).b, 255);  // the main camera's background survives
}

// The software renderer adds the glow in the frame's memory; other renderers let SDL scale and
// blend it. Both must give the same picture.
TEST(RenderGlow, InMemoryCompositeMatchesSdlComposite) {
    RenderScene scene(120, 160);
    ASSERT_TRUE(scene.display->software());
    ASSERT_NE(scene.display->softwareFramebuffer(), nullptr);
    Graphics g(scene.display->renderer());
    GlowPass glow;
    auto frame = [&](SDL_Surface* framebuffer) {
        SDL_SetRenderDrawColor(g.sdl(), 10, 20, 30, 255);
        SDL_RenderClear(g.sdl());
        EXPECT_TRUE(glow.Apply(
            g, 120, 160,
            [&] {
                g.FillRect({40, 60, 30, 20}, {1, 0.5f, 0.25f, 1}, BlendMode::Additive);
            },
            framebuffer));
        scene.Capture();
        return scene.pixels;
    };
    std::vector<Uint8> bySdl = frame(nullptr);
    std::vector<Uint8> inMemory = frame(scene.display->softwareFramebuffer());
    ASSERT_EQ(bySdl.size(), inMemory.size());
    int worst = 0;
    for (size_t i = 0; i < bySdl.size(); ++i) worst = std::max(worst, std::abs(bySdl[i] - inMemory[i]));
    EXPECT_LE(worst, 6);
    // And it is a glow: brighter than the clear colour a few pixels off the rectangle.
    Rgba off = scene.At(75, 90);
    EXPECT_GT(off.r, 10 + 10) << off;
    EXPECT_GT(off.r - 10, off.b - 30) << off;  // in the rectangle's colour
}

TEST_F(RenderTest, ScreenSpaceSlicesAndPartsKeepTheirPlaces) {
    // A picture whose left third is red, middle green, right blue; borders of 4 px.
    testsupport::TempDir dir;
    rendertest::WritePng(dir.file("bars.png"), 12, 12, [](int x, int) {
        return x < 4 ? Rgba{255, 0, 0, 255} : x < 8 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 255, 255};
    });
    Sprite bars;
    bars.name = "Bars";
    bars.path = dir.file("bars.png");
    bars.width = bars.height = 12;
    for (float& b : bars.border) b = 4;
    Graphics g(scene.display->renderer());
    SDL_RenderClear(g.sdl());
    // Nine-slice across 60 px: the 4 px borders stay 4 px, the middle stretches to 52.
    g.DrawSliced(&bars, {10, 10, 60, 20}, Color::white());
    // Fill bar: the left half of the picture drawn in the left half of its rect.
    g.DrawSpritePart(&bars, {10, 50, 60, 20}, Color::white(), 0, 0.5f, 0, 1);
    scene.Capture();
    auto top = [&](int x, int y) { return scene.At(x, 99 - y); };  // SDL rows from the top
    EXPECT_EQ(top(11, 20).r, 255);
    EXPECT_EQ(top(15, 20).g, 255);
    EXPECT_EQ(top(64, 20).g, 255);
    EXPECT_EQ(top(68, 20).b, 255);
    EXPECT_EQ(top(12, 60).r, 255);
    EXPECT_GT(top(36, 60).g, 200);
    EXPECT_EQ(top(44, 60).sum(), 0);  // right half of the bar not drawn
}

TEST(RenderTextures, CachedPerRendererUntilTheDisplayCloses) {
    Engine engine;
    FixtureArt art;
    Display display;
    ASSERT_TRUE(display.Open(64, 64, "t", true, nullptr));
    SDL_Renderer* sdl = display.renderer();
    Graphics g(sdl);
    SpritePtr wall = SpriteLibrary::Get("Wall");
    SDL_Texture* tex = g.TextureOf(*wall);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(Graphics(sdl).TextureOf(*wall), tex);
    testsupport::LogCapture log;
    EXPECT_EQ(g.TextureOf(*SpriteLibrary::Get("Missing")), nullptr);
    EXPECT_EQ(g.TextureOf(*SpriteLibrary::Get("Missing")), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);  // one warning for the missing picture
    EXPECT_EQ(Graphics::CachedTextureCount(sdl), 2);
    display.Close();
    EXPECT_EQ(Graphics::CachedTextureCount(sdl), 0);
}

TEST(RenderPictures, FixtureArtDrawsWithItsColours) {
    FixtureArt art;
    RenderScene scene(100, 100);
    scene.render->glowEnabled = false;
    AddSprite("Wall", SpriteLibrary::Get("Wall"), {-2, 0, 0}, Color::white());
    AddSprite("Ball", SpriteLibrary::Get("Ball"), {2, 0, 0}, {1, 0.5f, 0, 1});
    scene.Frame();
    Rgba wall = scene.AtWorld({-2, 0, 0});
    EXPECT_NEAR(wall.r, 40, 2);
    EXPECT_NEAR(wall.g, 220, 2);
    EXPECT_NEAR(wall.b, 255, 2);
    Rgba ball = scene.AtWorld({2, 0, 0});
    EXPECT_NEAR(ball.r, 255, 2);
    EXPECT_NEAR(ball.g, 128, 2);
    EXPECT_EQ(scene.AtWorld({2.45f, 0.45f, 0}).sum(), 0);  // the ball picture's transparent corner
}

TEST(RenderTilemap, DrawsItsCellsCullsToTheViewAndFollowsEdits) {
    FixtureArt art;
    RenderScene scene(100, 100);
    scene.render->glowEnabled = false;
    auto wall = std::make_shared<Tile>();
    wall->name = "Wall";
    wall->sprite = SpriteLibrary::Get("Wall");
    GameObject* go = GameObject::Create("TileMap 1");
    auto* map = go->AddComponent<Tilemap>();
    auto* r = go->AddComponent<TilemapRenderer>();
    // A 30 x 3 strip of which only x = -5..4 lies in the 10-unit wide view.
    for (int x = -15; x < 15; ++x)
        for (int y = -1; y <= 1; ++y) map->SetTile({x, y, 0}, wall);
    scene.Frame();
    EXPECT_EQ(r->drawnCellCount(), 10 * 3);
    EXPECT_NEAR(scene.AtWorld({0.5f, 0.5f, 0}).g, 220, 2);   // cell (0, 0)
    EXPECT_NEAR(scene.AtWorld({-4.5f, 1.5f, 0}).g, 220, 2);  // cell (-5, 1)
    EXPECT_EQ(scene.AtWorld({0.5f, 2.5f, 0}).sum(), 0);      // above the strip

    map->SetTile({0, 0, 0}, nullptr);
    map->SetTile({0, 3, 0}, wall);
    scene.Frame();
    EXPECT_EQ(scene.AtWorld({0.5f, 0.5f, 0}).sum(), 0);
    EXPECT_NEAR(scene.AtWorld({0.5f, 3.5f, 0}).g, 220, 2);

    // The board object's placement moves the tiles.
    go->transform()->SetPosition({0, -3, 0});
    scene.Frame();
    EXPECT_NEAR(scene.AtWorld({0.5f, 0.5f, 0}).g, 220, 2);  // cell (0, 3) now sits at y 0..1
}

TEST(RenderTilemap, AFloorOfEvenWidthGlowsEvenlyWithoutSeams) {
    // Cells 35 pixels wide, centred on the screen: the glow pass draws them at a quarter of that,
    // where their edges fall between pixels. A gap or a doubled column there shows as a dark or
    // bright band down the board.
    FixtureArt art;
    RenderScene scene(540, 960, 960.f / 70.f);
    auto floor = std::make_shared<Tile>();
    floor->name = "Floor";
    floor->sprite = SpriteLibrary::Get("Floor");
    GameObject* go = GameObject::Create("TileMap 1");
    auto* map = go->AddComponent<Tilemap>();
    go->AddComponent<TilemapRenderer>()->blend = BlendMode::Additive;
    for (int x = -7; x < 7; ++x)
        for (int y = -10; y < 10; ++y) map->SetTile({x, y, 0}, floor);
    scene.Frame();
    for (int y : {300, 480, 700}) {
        int lo = 1 << 30, hi = 0, loX = 0;
        for (int x = 60; x < 480; ++x) {
            int v = scene.At(x, y).sum();
            if (v < lo) lo = v, loX = x;
            hi = std::max(hi, v);
        }
        EXPECT_LE(hi - lo, 6) << "row " << y << ": darkest at x " << loX;
    }
}

}  // namespace

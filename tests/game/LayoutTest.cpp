// Every screen lays out on phone and tablet windows in both orientations, whether the game
// starts at that size or the window is resized to it while a screen is open: the controls are
// inside the window, the ones a player taps are the topmost element under their centre, nothing
// overlaps, and the board keeps clear of the in-play interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/CheckCollision.h"
#include "game/LevelSelector.h"
#include "game/ShopHandler.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "sdk/ads/AdsPackage.h"

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

namespace {

struct Window {
    int width, height;
    bool resized;  // opened at another size, then resized to this one
};

std::string Describe(const Window& w) {
    return std::to_string(w.width) + "x" + std::to_string(w.height) + (w.resized ? " (resized)" : "");
}

bool IsBelow(const GameObject* ancestor, const GameObject* go) {
    for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t == ancestor->transform()) return true;
    return false;
}

float OverlapArea(const Rect& a, const Rect& b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

class LayoutTest : public testsupport::ShellFixture, public ::testing::WithParamInterface<Window> {
  protected:
    void Open(const std::string& scene) {
        const Window& w = GetParam();
        if (!w.resized) {
            Start(scene, w.width, w.height);
            return;
        }
        // From a window of the other orientation, resized once the screen is up.
        bool portrait = w.width == 540 && w.height == 960;
        Start(scene, portrait ? 1280 : 540, portrait ? 720 : 960);
        Frame(2);
        engine::Screen::SetSize(w.width, w.height);
        Frame(3);
    }
    std::string Where(const std::string& what) const { return what + " at " + Describe(GetParam()); }

    GameObject* Get(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        EXPECT_NE(go, nullptr) << Where(path + " is not on screen");
        return go;
    }

    /// A UI element's rectangle, or a world button's disc (settings cluster), in screen pixels.
    Rect ScreenRect(GameObject* go) {
        if (auto* rt = go->GetComponent<engine::RectTransform>()) return rt->screenRect();
        engine::Camera* cam = engine::Camera::main();
        engine::Vec3 c = cam->WorldToScreenPoint(go->transform()->position());
        float radius = 0.5f;
        if (auto* disc = go->GetComponent<engine::CircleCollider2D>())
            radius = disc->radius() * go->transform()->lossyScale().x;
        float r = radius / cam->WorldUnitsPerPixel();
        return {c.x - r, c.y - r, 2 * r, 2 * r};
    }

    void ExpectInsideWindow(const std::string& path, const Rect& r) {
        const float w = static_cast<float>(engine::Screen::width()),
                    h = static_cast<float>(engine::Screen::height());
        EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.x + r.width <= w + 1 && r.y + r.height <= h + 1)
            << Where(path) << ": (" << r.x << ", " << r.y << ", " << r.width << " x " << r.height
            << ") leaves the window";
        EXPECT_GT(r.width, 0) << Where(path);
    }

    /// Each object is on screen and inside the window; tappable ones take a tap at their centre;
    /// no two overlap.
    void ExpectLaidOut(const std::vector<std::string>& tappable, const std::vector<std::string>& shown = {}) {
        std::vector<std::pair<std::string, Rect>> rects;
        for (const auto* list : {&tappable, &shown})
            for (const std::string& path : *list) {
                GameObject* go = Get(path);
                if (!go) continue;
                Rect r = ScreenRect(go);
                ExpectInsideWindow(path, r);
                rects.push_back({path, r});
                if (list != &tappable) continue;
                Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
                GameObject* hit = engine::EventSystem::current()->Raycast(centre);
                EXPECT_TRUE(IsBelow(go, hit))
                    << Where(path) << " is covered by " << (hit ? hit->name : std::string("nothing"));
            }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_LE(OverlapArea(rects[i].second, rects[j].second), 1.f)
                    << Where(rects[i].first + " overlaps " + rects[j].first);
    }

    void ExpectApart(const std::string& path, const Rect& r, const std::vector<std::string>& others) {
        for (const std::string& other : others) {
            GameObject* go = Get(other);
            if (!go) continue;
            EXPECT_LE(OverlapArea(r, ScreenRect(go)), 1.f) << Where(path + " overlaps " + other);
        }
    }

    void WaitFor(const std::function<bool()>& ready, int frames = 400) {
        for (int i = 0; i < frames && !ready(); ++i) Frame();
    }
};

TEST_P(LayoutTest, HomeWithItsPopUpsAndSettings) {
    Open("HomeScene");
    // First run: the privacy pop-up over the home screen.
    ExpectLaidOut({"PrivacyPopUp/Panel/AgreeButton", "PrivacyPopUp/Panel/PrivacyPolicyLink"},
                  {"PrivacyPopUp/Panel/Body"});
    ExpectInsideWindow("PrivacyPopUp/Panel", ScreenRect(Get("PrivacyPopUp/Panel")));
    Tap("PrivacyPopUp/Panel/AgreeButton");

    ExpectLaidOut({"Home Canvas/PlayButton", "Home Canvas/StoreButton", "Home Canvas/AdsSettingsLink",
                   "SettingsButton", "RateUsButton"},
                  {"Home Canvas/Title", "Home Canvas/Tagline"});

    // Settings open: music and sound effects slide out below the settings button.
    TapAt(ScreenPoint(Get("SettingsButton")));
    Frame(60);
    ExpectLaidOut({"SettingsButton", "MusicButton", "SfxButton", "RateUsButton", "AccessibilityButton"},
                  {"Home Canvas/Title", "Home Canvas/PlayButton"});

    // The accessibility panel behind the cluster's third button.
    Tap("AccessibilityButton");
    ExpectLaidOut({"AccessibilityPopUp/Panel/PaletteRow/Toggle", "AccessibilityPopUp/Panel/MotionRow/Toggle",
                   "AccessibilityPopUp/Panel/TextRow/Toggle", "AccessibilityPopUp/Panel/PaletteRow/Label",
                   "AccessibilityPopUp/Panel/MotionRow/Label", "AccessibilityPopUp/Panel/TextRow/Label",
                   "AccessibilityPopUp/Panel/DoneButton"},
                  {"AccessibilityPopUp/Panel/Title"});
    ExpectInsideWindow("AccessibilityPopUp/Panel", ScreenRect(Get("AccessibilityPopUp/Panel")));
    Tap("AccessibilityPopUp/Panel/DoneButton");

    Tap("Home Canvas/AdsSettingsLink");
    ExpectLaidOut({"PersonalizedAdsPopUp/Panel/ToggleRow/PersonalizedAdsToggle",
                   "PersonalizedAdsPopUp/Panel/DoneButton"},
                  {"PersonalizedAdsPopUp/Panel/Body"});
    ExpectInsideWindow("PersonalizedAdsPopUp/Panel", ScreenRect(Get("PersonalizedAdsPopUp/Panel")));
    Tap("PersonalizedAdsPopUp/Panel/DoneButton");

    Key(engine::KeyCode::Escape);
    ExpectLaidOut({"QuitPopUp/Panel/StayButton", "QuitPopUp/Panel/QuitButton"}, {"QuitPopUp/Panel/Body"});
}

TEST_P(LayoutTest, LevelPagesClearOfTheTopRowAndTheBanner) {
    Open("LevelScene");
    WaitFor([] { return sdk::ads::AdsPackage::IsBannerVisible(); });
    ASSERT_TRUE(sdk::ads::AdsPackage::IsBannerVisible()) << Where("banner");
    Frame(2);
    std::vector<std::string> icons;
    GameObject* page = Get("LevelHolder/Page-1");
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < page->transform()->childCount(); ++i)
        icons.push_back("Page-1/" + page->transform()->GetChild(i)->gameObject()->name);
    ASSERT_GE(icons.size(), 8u) << Where("page 1");
    std::vector<std::string> tappable = {"Level Canvas/BackButton", "Page-1/Level 1"};
    std::vector<std::string> shown = {"Level Canvas/Title", "Level Canvas/Coin Counter",
                                      "Level Canvas/SwipeHint", "Level Canvas/PageDots", "AdBanner/Strip"};
    shown.insert(shown.end(), icons.begin() + 1, icons.end());
    ExpectLaidOut(tappable, shown);
    // One page is one window: the first fills the width, the next starts at its right edge, so
    // a swipe of one screen shows exactly the next page (also after a resize).
    const float w = static_cast<float>(engine::Screen::width());
    Rect first = ScreenRect(page);
    EXPECT_NEAR(first.x, 0, 1) << Where("page 1");
    EXPECT_NEAR(first.width, w, 1) << Where("page 1");
    if (GameObject* second = GameObject::Find("LevelHolder/Page-2")) {
        EXPECT_NEAR(ScreenRect(second).x, w, 1) << Where("page 2");
    }
}

TEST_P(LayoutTest, StoreScrollsToEveryItemAndItsPopUps) {
    Open("ShopScene");
    ExpectLaidOut({"Shop Canvas/BackButton"},
                  {"Shop Canvas/Title", "Shop Canvas/Coin Counter", "ShopScroll"});
    GameObject* view = Get("ShopScroll");
    ASSERT_NE(view, nullptr);
    auto* scroll = view->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    const Rect viewport = ScreenRect(view);
    for (const char* grid : {"StrikerGrid", "TrailGrid"}) {
        GameObject* g = Get(std::string("ShopContent/") + grid);
        ASSERT_NE(g, nullptr);
        for (int i = 0; i < g->transform()->childCount(); ++i) {
            GameObject* cell = g->transform()->GetChild(i)->gameObject();
            scroll->ScrollToShow(ScreenRect(cell));
            Frame();
            Rect r = ScreenRect(cell);
            EXPECT_LE(OverlapArea(r, viewport), r.width * r.height + 1);
            EXPECT_GE(OverlapArea(r, viewport), r.width * r.height - 1)
                << Where(cell->name + " out of reach");
            ExpectLaidOut({std::string(grid) + "/" + cell->name});
        }
    }
    auto* shop = Get("ShopHandler")->GetComponent<ShopHandler>();
    shop->ShowPurchaseConfirmationPanel("Strikers", 100);
    Frame();
    ExpectLaidOut(
        {"PurchaseConfirmationPanel/Panel/BuyButton", "PurchaseConfirmationPanel/Panel/CancelButton"},
        {"PurchaseConfirmationPanel/Panel/Price", "PurchaseConfirmationPanel/Panel/Preview"});
    shop->HidePurchaseConfirmationPanel();
    shop->ShowPurchaseFailed();
    Frame();
    ExpectLaidOut({"PurchaseFailedPanel/Panel/OkButton"}, {"PurchaseFailedPanel/Panel/Body"});
}

TEST_P(LayoutTest, PlayKeepsTheBoardClearOfItsButtons) {
    // The levels whose top walls sat under the top buttons, and boards with an even column count.
    for (int level : {3, 6, 10, 15, 22, 24, 28, 29, 36, 38, 42, 47}) {
        LevelSelector::SELECTED_LEVEL = level;
        Open("PlayScene");
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<std::string> hud = {"LevelsButton", "HudReplayButton", "HomeButton", "SkipButton"};
        ExpectLaidOut(hud, {"TopBar/LevelText", "TopBar/MovesText", "TopBar/CoinIcon", "TopBar/Coins",
                            "Overlay/PowerMeter"});
        // The board on screen: the corners of every tile layer's cells through the camera.
        GameObject* grid = Get("Grid");
        ASSERT_NE(grid, nullptr);
        engine::Camera* cam = engine::Camera::main();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (engine::Tilemap* map : grid->GetComponentsInChildren<engine::Tilemap>()) {
            if (map->tileCount() == 0) continue;
            engine::BoundsInt cells = map->cellBounds();
            for (engine::Vector3Int c : {cells.position, engine::Vector3Int{cells.xMax(), cells.yMax(), 0}}) {
                engine::Vec3 s =
                    cam->WorldToScreenPoint(map->transform()->TransformPoint(map->CellToLocal(c)));
                x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x),
                y1 = std::max(y1, s.y);
            }
        }
        ASSERT_LT(x0, x1) << Where("no board");
        Rect board{x0, y0, x1 - x0, y1 - y0};
        ExpectInsideWindow("board", board);
        ExpectApart("board", board,
                    {"Overlay/TopBar", "LevelsButton", "HudReplayButton", "HomeButton", "SkipButton",
                     "Overlay/PowerMeter"});
    }
}

TEST_P(LayoutTest, AdOverlayAndLevelCompletePanel) {
    LevelSelector::SELECTED_LEVEL = 3;
    Open("PlayScene");
    WaitFor([] { return sdk::ads::AdsPackage::IsRewardedReady(); });
    ASSERT_TRUE(sdk::ads::AdsPackage::IsRewardedReady());
    Tap("SkipButton");
    ASSERT_TRUE(sdk::ads::AdsPackage::IsShowingFullScreen()) << Where("skip ad");
    ExpectLaidOut({}, {"AdOverlay/Card", "AdOverlay/Countdown"});
    sdk::ads::AdsPackage::FinishAd();
    Frame(90);
    ASSERT_NE(GameObject::Find("VictoryScreen"), nullptr) << Where("level-complete panel");
    ExpectLaidOut({"VictoryScreen/Panel/NextButton", "VictoryScreen/Panel/ReplayButton",
                   "VictoryScreen/Panel/BackButton", "VictoryScreen/Panel/RewardAdPanel/WatchAdButton"},
                  {"VictoryScreen/Panel/Stars", "VictoryScreen/Panel/Score"});
    ExpectInsideWindow("VictoryScreen/Panel", ScreenRect(Get("VictoryScreen/Panel")));
}

// A board that fits between the bar and the meter keeps the level's framing: one screen height is
// twice the camera size, so a drag of N pixels is the same shot as the level was made for (the
// solver's scripts at 540 x 960 replay as they were recorded). A window where it does not fit
// frames it smaller, never larger.
class PlayFramingTest : public testsupport::ShellFixture {};

TEST_F(PlayFramingTest, TheLevelsFramingStaysWhereTheBoardFitsAndShrinksWhereItDoesNot) {
    struct Case {
        int width, height;
        bool keeps;
    } cases[] = {{540, 960, true}, {1080, 1920, true}, {1280, 720, true}, {300, 960, false}};
    for (const Case& c : cases) {
        LevelSelector::SELECTED_LEVEL = 1;
        Start("PlayScene", c.width, c.height);
        Frame(2);
        engine::Camera* cam = engine::Camera::main();
        const float framed = 2 * cam->orthographicSize / static_cast<float>(c.height);  // world per pixel
        if (c.keeps)
            EXPECT_NEAR(cam->WorldUnitsPerPixel(), framed, framed * 1e-3f) << c.width << "x" << c.height;
        else
            EXPECT_GT(cam->WorldUnitsPerPixel(), framed * 1.01f) << c.width << "x" << c.height;
    }
}

// The promo video panel at the top of the home screen and the more-apps corner thumbnail beside
// it, a square of a fifth of the window's height (the feed's scale): on windows taller than the
// design the thumbnail reaches towards the centre, and the panel must make room, also when the
// window changes while the screen is up.
class HomeTopRowTest : public testsupport::ShellFixture {
  protected:
    // A stand-in for the thumbnail as the more-apps display builds it: the home canvas's last
    // child, flush in the top-right corner.
    engine::RectTransform* Thumbnail() {
        GameObject* canvas = GameObject::Find("Home Canvas");
        EXPECT_NE(canvas, nullptr);
        if (!canvas) return nullptr;
        engine::RectTransform* rect = engine::RectTransform::Create("MoreApps", canvas->transform());
        rect->SetAnchors({1, 1}, {1, 1});
        rect->SetPivot({1, 1});
        rect->SetAnchoredPosition({0, 0});
        return rect;
    }
    void SizeThumbnail(engine::RectTransform* thumb) {
        const float side = 0.2f * static_cast<float>(engine::Screen::height()) / thumb->canvasScale();
        thumb->SetSizeDelta({side, side});
    }
    void ExpectClear(const std::string& where) {
        engine::Canvas::ForceUpdateCanvases();
        Rect panel =
            GameObject::Find("Home Canvas/PromoVideo")->GetComponent<engine::RectTransform>()->screenRect();
        Rect thumb =
            GameObject::Find("Home Canvas/MoreApps")->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_LE(OverlapArea(panel, thumb), 1.f) << where << ": the panel runs under the thumbnail";
        EXPECT_GE(panel.width, 0.3f * 300 *
                                   GameObject::Find("Home Canvas/PromoVideo")
                                       ->GetComponent<engine::RectTransform>()
                                       ->canvasScale())
            << where << ": the panel shrank to nothing";
        EXPECT_GE(panel.y + panel.height, static_cast<float>(engine::Screen::height()) - 100) << where;
        // Right of the settings row's rate-us button.
        GameObject* rate = GameObject::Find("RateUsButton");
        ASSERT_NE(rate, nullptr);
        engine::Camera* cam = engine::Camera::main();
        auto* disc = rate->GetComponent<engine::CircleCollider2D>();
        ASSERT_NE(disc, nullptr);
        const float rateRight =
            cam->WorldToScreenPoint(rate->transform()->position()).x +
            disc->radius() * rate->transform()->lossyScale().x / cam->WorldUnitsPerPixel();
        EXPECT_GE(panel.x, rateRight - 1) << where << ": the panel runs under the settings row";
    }
};

TEST_F(HomeTopRowTest, ThePromoPanelKeepsClearOfTheCornerThumbnail) {
    struct Case {
        int width, height;
    };
    // The design's shape, phones taller than it, landscape and a tablet.
    const Case windows[] = {{540, 960}, {540, 1200}, {1080, 2400}, {540, 1300}, {1280, 720}, {2048, 1536}};
    for (const Case& c : windows) {
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
        Start("HomeScene", c.width, c.height);
        engine::RectTransform* thumb = Thumbnail();
        ASSERT_NE(thumb, nullptr);
        SizeThumbnail(thumb);
        Frame();
        ExpectClear(where);
    }
    // The window changes while the home screen is up.
    Start("HomeScene", 1280, 720);
    engine::RectTransform* thumb = Thumbnail();
    for (const Case& c : {Case{540, 960}, Case{540, 1200}, Case{1280, 720}, Case{1080, 2400}}) {
        engine::Screen::SetSize(c.width, c.height);
        SizeThumbnail(thumb);
        Frame();
        ExpectClear("resized to " + std::to_string(c.width) + "x" + std::to_string(c.height));
    }
}

// The more-apps strip (on runs that show it) at the bottom centre, as the display builds it:
// the "Privacy & ads" link stays clear of it and of the store button, inside the window.
TEST_F(HomeTopRowTest, ThePrivacyLinkKeepsClearOfTheMoreAppsStrip) {
    auto stripFor = [](engine::RectTransform* strip) {
        const auto g = OrvoPlugin::MoreApps::BottomStripGeometry::ForScreenWidth(engine::Screen::width());
        strip->SetSizeDelta(Vec2{g.width, g.height} / strip->canvasScale());
    };
    auto expectClear = [&](const std::string& where) {
        engine::Canvas::ForceUpdateCanvases();
        auto rectOf = [](const char* path) {
            return GameObject::Find(path)->GetComponent<engine::RectTransform>()->screenRect();
        };
        Rect link = rectOf("Home Canvas/AdsSettingsLink");
        EXPECT_LE(OverlapArea(link, rectOf("Home Canvas/Background")), 1.f) << where << ": under the strip";
        EXPECT_LE(OverlapArea(link, rectOf("Home Canvas/StoreButton")), 1.f)
            << where << ": under the store button";
        EXPECT_TRUE(link.x >= 0 && link.y >= 0 &&
                    link.x + link.width <= static_cast<float>(engine::Screen::width()))
            << where << ": out of the window";
    };
    const std::pair<int, int> windows[] = {{540, 960}, {1280, 720}, {1080, 2400}, {2048, 1536}, {800, 700}};
    for (auto [w, h] : windows) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        Start("HomeScene", w, h);
        const Rect alone = GameObject::Find("Home Canvas/AdsSettingsLink")
                               ->GetComponent<engine::RectTransform>()
                               ->screenRect();
        engine::RectTransform* strip =
            engine::RectTransform::Create("Background", GameObject::Find("Home Canvas")->transform());
        strip->SetAnchors({0.5f, 0}, {0.5f, 0});
        strip->SetPivot({0.5f, 0});
        strip->SetAnchoredPosition({0, 10});
        stripFor(strip);
        Frame();
        expectClear(where);
        // Without a strip the link is where the home screen puts it.
        strip->gameObject()->SetActive(false);
        Frame();
        engine::Canvas::ForceUpdateCanvases();
        const Rect back = GameObject::Find("Home Canvas/AdsSettingsLink")
                              ->GetComponent<engine::RectTransform>()
                              ->screenRect();
        EXPECT_NEAR(back.x, alone.x, 0.5f) << where;
        EXPECT_NEAR(back.y, alone.y, 0.5f) << where;
        strip->gameObject()->SetActive(true);
        // The window changes while the strip is shown.
        engine::Screen::SetSize(h > w ? 1280 : 540, h > w ? 720 : 960);
        stripFor(strip);
        Frame();
        expectClear(where + " resized");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutTest,
                         ::testing::Values(Window{540, 960, false}, Window{1080, 1920, false},
                                           Window{1280, 720, false}, Window{2048, 1536, false},
                                           Window{800, 700, false}, Window{540, 960, true},
                                           Window{1080, 1920, true}, Window{1280, 720, true},
                                           Window{2048, 1536, true}, Window{800, 700, true}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) + (info.param.resized ? "Resized" : "");
                         });

}  // namespace

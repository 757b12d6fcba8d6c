// The more-apps display: the corner thumbnail, its page in the in-app browser (the desktop
// stand-in of the native plug-in records the calls; the test answers for the browser), the
// store-link hand-off through the hub's per-frame check, and the bottom strip, against a
// promotion server on the loopback.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/platform/SystemInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "plugin/HubFixture.h"
#include "plugin/moreapps/MoreApps.h"
#include "plugin/moreapps/MoreAppsThumb.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/JavaBackend.h"
#include "support/LocalServer.h"
#include "support/LogCapture.h"
#include "tools/promo-server/PromoServer.h"

using engine::PlayerPrefs;
using engine::Vec2;
using OrvoPlugin::MoreApps::BottomStripGeometry;
using OrvoPlugin::MoreApps::MoreAppsThumb;
using sdk::android::DesktopOrvoPlugin;
using sdk::android::JavaValue;
namespace fs = std::filesystem;

namespace {

using testsupport::WriteText;

// A small PNG of one colour.
void WritePng(const fs::path& path, int w = 8, int h = 8) {
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 229, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// One corner entry of a feed.
std::string Img(int priority, const std::string& image, const std::string& page,
                const std::string& align = "topright", const std::string& scale = "0.2") {
    return "<Img priority=\"" + std::to_string(priority) + "\" scale=\"" + scale + "\" Align=\"" + align +
           "\" Imagelink=\"" + image + "\" ImageClicklink=\"" + page + "\"/>";
}

// A canvas laid out like the game's screens, carrying the thumbnail's component.
void CanvasWithMoreApps(engine::Scene& s) {
    engine::GameObject* go = s.CreateGameObject("Canvas");
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<engine::Canvas>()->screenMatchMode = engine::ScreenMatchMode::Expand;
    go->AddComponent<OrvoPlugin::MoreApps::MoreApps>();
}

class MoreAppsDisplayTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        engine.reset();
        PlayerPrefs::Close();
        WritePng(content.path() / "thumbs/a.png");
        WritePng(content.path() / "thumbs/b.png");
        WritePng(content.path() / "thumbs/i1.png");
        WritePng(content.path() / "thumbs/i2.png");
        WritePng(content.path() / "thumbs/i3.png");
        WriteText(content.path() / "thumbs/garbage.png", "not a picture");
        SetFeed("<LOAD>" + Img(1, "{{SERVER}}/thumbs/a.png", "{{SERVER}}/pages/a.html") +
                Img(1, "{{SERVER}}/thumbs/b.png", "{{SERVER}}/pages/b.html") + "</LOAD>");
        server = std::make_unique<promo::PromoServer>(testsupport::PlainServerOptions(content, out));
        std::string why;
        ASSERT_TRUE(server->Start(&why)) << why;
    }
    void TearDown() override {
        plugin.reset();
        engine.reset();
        sdk::android::JavaBackend::Reset();
        PlayerPrefs::Close();
        HubFixture::TearDown();
    }

    /// The feed for the next start (each start is a new version, so it is fetched).
    void SetFeed(const std::string& xml) {
        WriteText(content.path() / "xmlForThumbs/Kestrun_Android.xml", xml);
        WriteText(content.path() / "versionInfo/Kestrun_Android.txt", std::to_string(++version));
    }

    /// One app start on a screen of the given size, in the home scene, with the feed loaded.
    MoreAppsThumb* Start(int width = 1080, int height = 1920) {
        engine.reset();
        PlayerPrefs::Close();
        PlayerPrefs::Open(dir.file("prefs.json"));
        engine = std::make_unique<engine::Engine>();
        engine->RegisterScene("HomeScene", [](engine::Scene& s) {
            OrvoPlugin::PluginManager::CreateHubObject(s);
            CanvasWithMoreApps(s);
        });
        engine->RegisterScene("Other", CanvasWithMoreApps);
        engine::Screen::SetSize(width, height);
        SetOnline(true);
        plugin = sdk::android::DesktopJavaRuntime::Current()->orvoPlugin();
        plugin->SetMode(DesktopOrvoPlugin::Mode::Scripted);
        engine::Application::SetOpenURLHandler([this](const std::string& url) { opened.push_back(url); });
        opened.clear();
        const std::string base = server->httpUrl();
        OrvoPlugin::OrvoPluginConfig::ApplySettings(R"({"VERSION_URL": ")" + base +
                                                        R"(/versionInfo/Kestrun_Android.txt", "XML_URL": ")" +
                                                        base + R"(/xmlForThumbs/Kestrun_Android.xml"})",
                                                    "test");
        hub = StartHub();
        thumb = hub->moreAppsThumb();
        EXPECT_TRUE(RunUntil([&] { return thumb->readyToDisplay; }));
        return thumb;
    }
    void SetOnline(bool online) {
        engine::SystemInfo::ForceInternetReachability(
            online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                   : engine::NetworkReachability::NotReachable);
    }
    /// Frames until the thumbnail shows a picture.
    bool UntilShown() {
        return RunUntil([&] {
            engine::Image* image = thumb->moreAppButtonImage.Get();
            return image && image->enabled() && image->sprite;
        });
    }
    /// Frames until every request to the server has been answered and handed over.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            int before = server->TotalRequests();
            Frame(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Frame(20);
            if (server->TotalRequests() == before) break;
        }
    }
    std::vector<DesktopOrvoPlugin::RecordedCall> Calls(const std::string& method) const {
        return plugin->CallsTo(method);
    }
    /// What the browser hears when it asks about url, through the callback of the last preload.
    std::optional<std::string> AskBrowser(const std::string& url) {
        auto loads = Calls("loadWebView");
        if (loads.empty() || loads.back().args.size() != 3) {
            ADD_FAILURE() << "no page was preloaded";
            return std::nullopt;
        }
        JavaValue answer = loads.back().args.back().AsProxy()->Invoke("redirectURL", {JavaValue(url)});
        if (answer.isNull()) return std::nullopt;
        return answer.AsString();
    }
    int EventCount(const std::string& name, const std::string& url = "") {
        FlushAnalytics();
        int n = 0;
        for (auto& e : Events())
            if (e.value("event", "") == name && (url.empty() || e["params"].value("url", "") == url)) ++n;
        return n;
    }
    engine::RectTransform* ButtonRect() const {
        return thumb->moreAppButton.Get() ? thumb->moreAppButton.Get()->GetComponent<engine::RectTransform>()
                                          : nullptr;
    }
    engine::GameObject* Find(const std::string& path) const { return engine::GameObject::Find(path); }

    testsupport::TempDir content, out;
    std::unique_ptr<promo::PromoServer> server;
    std::shared_ptr<DesktopOrvoPlugin> plugin;
    OrvoPlugin::PluginManager* hub = nullptr;
    MoreAppsThumb* thumb = nullptr;
    std::vector<std::string> opened;
    int version = 0;
};

TEST_F(MoreAppsDisplayTest, ThumbnailSitsInItsCornerAsAFractionOfTheScreenHeight) {
    Start(1080, 1920);
    ASSERT_TRUE(UntilShown());
    engine::GameObject* button = thumb->moreAppButton.Get();
    EXPECT_EQ(button->name, "MoreApps");
    EXPECT_EQ(button->transform()->parent()->gameObject()->name, "Canvas");
    engine::RectTransform* rect = ButtonRect();
    EXPECT_EQ(rect->sizeDelta(), (Vec2{384, 384}));  // 0.2 x 1920
    EXPECT_EQ(rect->anchoredPosition(), (Vec2{0, 0}));
    // The page of the shown entry is preloaded, pixel shift 0.
    auto loads = Calls("loadWebView");
    ASSERT_EQ(loads.size(), 1u);
    const std::string page = loads[0].args[0].AsString();
    EXPECT_TRUE(page == server->httpUrl() + "/pages/a.html" || page == server->httpUrl() + "/pages/b.html")
        << page;
    EXPECT_EQ(loads[0].args[1].AsInt(), 0);

    struct Case {
        const char* align;
        Vec2 corner;
    };
    for (const Case& c : {Case{"bottomright", {1, 0}}, Case{"topright", {1, 1}}, Case{"bottomleft", {0, 0}},
                          Case{"topleft", {0, 1}}, Case{"TopLeft", {0, 1}} /* unknown: kept as it was */}) {
        SCOPED_TRACE(c.align);
        for (auto& entry : thumb->xmlContents) entry.align = c.align;
        thumb->DisplayThumb();
        EXPECT_EQ(rect->anchorMin(), c.corner);
        EXPECT_EQ(rect->anchorMax(), c.corner);
        EXPECT_EQ(rect->pivot(), c.corner);
        // Flush against the corner of the screen, 384 pixels a side.
        engine::Canvas::ForceUpdateCanvases();
        engine::Rect r = rect->screenRect();
        EXPECT_NEAR(r.width, 384, 0.5f);
        EXPECT_NEAR(r.height, 384, 0.5f);
        EXPECT_NEAR(r.x, c.corner.x * (1080 - 384), 0.5f);
        EXPECT_NEAR(r.y, c.corner.y * (1920 - 384), 0.5f);
    }
}

TEST_F(MoreAppsDisplayTest, OnASmallerScreenTheSideIsStillTheFractionInPixels) {
    // 540 x 960 in landscape too: the canvas's own units differ from pixels there.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SetFeed("<LOAD>" + Img(1, "{{SERVER}}/thumbs/a.png", "{{SERVER}}/pages/a.html") + "</LOAD>");
        Start(w, h);
        ASSERT_TRUE(UntilShown());
        engine::Canvas::ForceUpdateCanvases();
        engine::Rect r = ButtonRect()->screenRect();
        EXPECT_NEAR(r.width, 0.2f * static_cast<float>(h), 0.5f);
        EXPECT_NEAR(r.x + r.width, static_cast<float>(w), 0.5f);
        EXPECT_NEAR(r.y + r.height, static_cast<float>(h), 0.5f);
    }
}

TEST_F(MoreAppsDisplayTest, TheSideFollowsTheWindowWhenItIsResized) {
    // Shown at 540 x 960, then the window changes: the side stays the fraction of the new height,
    // in the same corner. A window taller than the design changes the canvas's units per pixel.
    SetFeed("<LOAD>" + Img(1, "{{SERVER}}/thumbs/a.png", "{{SERVER}}/pages/a.html") + "</LOAD>");
    Start(540, 960);
    ASSERT_TRUE(UntilShown());
    for (auto [w, h] :
         {std::pair{540, 1200}, std::pair{1280, 720}, std::pair{1080, 2400}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::SetSize(w, h);
        Frame();
        engine::Canvas::ForceUpdateCanvases();
        engine::Rect r = ButtonRect()->screenRect();
        EXPECT_NEAR(r.width, 0.2f * static_cast<float>(h), 0.5f);
        EXPECT_NEAR(r.height, 0.2f * static_cast<float>(h), 0.5f);
        EXPECT_NEAR(r.x + r.width, static_cast<float>(w), 0.5f);
        EXPECT_NEAR(r.y + r.height, static_cast<float>(h), 0.5f);
    }
}

TEST_F(MoreAppsDisplayTest, NewlyBuiltButtonWithAnUnknownCornerSitsInTheMiddle) {
    SetFeed("<LOAD>" + Img(1, "{{SERVER}}/thumbs/a.png", "{{SERVER}}/pages/a.html", "centre") + "</LOAD>");
    Start();
    ASSERT_TRUE(UntilShown());
    EXPECT_EQ(ButtonRect()->anchorMin(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(ButtonRect()->pivot(), (Vec2{0.5f, 0.5f}));
}

TEST_F(MoreAppsDisplayTest, InAnotherSceneThePictureIsFetchedButNoThumbnailIsBuilt) {
    Start();
    ASSERT_TRUE(UntilShown());
    engine->LoadSceneNow("Other");  // build index 1; its MoreApps asks for build index 0
    int before = server->RequestCount("/thumbs/a.png") + server->RequestCount("/thumbs/b.png");
    ASSERT_TRUE(RunUntil([&] {
        return server->RequestCount("/thumbs/a.png") + server->RequestCount("/thumbs/b.png") > before;
    }));
    Settle();
    EXPECT_EQ(thumb->moreAppButton.Get(), nullptr);  // the old one went with its scene
    EXPECT_EQ(Find("Canvas/MoreApps"), nullptr);
}

TEST_F(MoreAppsDisplayTest, ATapShowsThePageAndAdvancesTheRotation) {
    Start();
    ASSERT_TRUE(UntilShown());
    int clicks = 0;
    thumb->moreAppsButtonClickedHandler.AddListener([&] { ++clicks; });
    PlayerPrefs::SetInt("index", 0);
    thumb->moreAppButtonComp.Get()->onClick.Invoke();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(thumb->moreAppButtonImage.Get()->enabled());
    EXPECT_EQ(Calls("displayWebView").size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetInt("index", -1), 1);
    EXPECT_EQ(EventCount("MoreApps_Clicked"), 1);
    // Saved at once: the next start reads it.
    PlayerPrefs::Close();
    PlayerPrefs::Open(dir.file("prefs.json"));
    EXPECT_EQ(PlayerPrefs::GetInt("index", -1), 1);
}

TEST_F(MoreAppsDisplayTest, TheBrowsersAddressesAreDecidedByWhatTheyHold) {
    struct Case {
        std::string url;
        std::optional<std::string> answer;  // what the browser goes on with
        bool closes;
        std::string opened;  // handed to the system on the next frame
    };
    const std::string server = "http://127.0.0.1:1/pages/";
    const std::vector<Case> cases = {
        {server + "back.html", std::nullopt, true, ""},
        {"https://promo.play.google.com/store/apps/details?id=io.orvo.ringrun", std::nullopt, true,
         "https://play.google.com/store/apps/details?id=io.orvo.ringrun"},
        {"https://itunes.apple.com/app/promo.x/id1", std::nullopt, true,
         "https://itunes.apple.com/app/x/id1"},
        {"https://www.amazon.com/gp/mas/dl/android?p=io.orvo.boltnut", std::nullopt, true,
         "https://www.amazon.com/gp/mas/dl/android?p=io.orvo.boltnut"},
        {"https://play.google.com/store/apps/details?id=io.orvo.feedback", std::nullopt, true,
         ""},  // "back": closes only
        {server + "starfall.html", server + "starfall.html", false, ""},
        {"https://Play.Google.com/store", "https://Play.Google.com/store", false,
         ""},  // exact, case-sensitive
        {"javascript:alert(1)", std::nullopt, false, ""},
        {"file:///etc/passwd", std::nullopt, false, ""},
        {"intent://scan/#Intent;scheme=zxing;end", std::nullopt, false, ""},
        {"data:text/html,<script>alert(1)</script>", std::nullopt, false, ""},
        {"http://user:secret@127.0.0.1/pages/a.html", std::nullopt, false, ""},
    };
    Start();
    ASSERT_TRUE(UntilShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        size_t closesBefore = Calls("closeWebView").size();
        size_t loadsBefore = Calls("loadWebView").size();
        EXPECT_EQ(AskBrowser(c.url), c.answer);
        EXPECT_EQ(Calls("closeWebView").size() - closesBefore, c.closes ? 1u : 0u);
        EXPECT_EQ(thumb->moreAppsClose.load(), c.closes);
        Frame();
        EXPECT_FALSE(thumb->moreAppsClose.load());  // the hub took the flag
        EXPECT_EQ(opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
        EXPECT_FALSE(thumb->canShow());
        // A close shows the next thumbnail and preloads its page.
        if (c.closes) {
            ASSERT_TRUE(RunUntil([&] { return Calls("loadWebView").size() > loadsBefore; }));
        }
        Settle();
        EXPECT_EQ(Calls("loadWebView").size() - loadsBefore, c.closes ? 1u : 0u);
        EXPECT_EQ(EventCount("MoreApps_Redirect", c.url), 1);
    }
}

TEST_F(MoreAppsDisplayTest, ACloseWhileOfflineKeepsTheStoreLinkForALaterClose) {
    Start();
    ASSERT_TRUE(UntilShown());
    thumb->OpenWebView();
    SetOnline(false);
    EXPECT_EQ(AskBrowser("https://play.google.com/store/apps/details?id=io.orvo.starfall"), std::nullopt);
    size_t loads = Calls("loadWebView").size();
    Frame(10);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(thumb->canShow());
    EXPECT_EQ(thumb->targetUrl(), "https://play.google.com/store/apps/details?id=io.orvo.starfall");
    EXPECT_FALSE(thumb->moreAppButtonImage.Get()->enabled());  // stays hidden
    EXPECT_EQ(Calls("loadWebView").size(), loads);

    SetOnline(true);
    EXPECT_EQ(AskBrowser("http://127.0.0.1:1/back"), std::nullopt);
    Frame();
    EXPECT_EQ(opened,
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=io.orvo.starfall"});
    EXPECT_FALSE(thumb->canShow());
    EXPECT_TRUE(UntilShown());
}

TEST_F(MoreAppsDisplayTest, ACloseAfterSeveralReturnsToTheSceneIsHandledOnce) {
    Start();
    ASSERT_TRUE(UntilShown());
    for (int i = 0; i < 3; ++i) {
        engine->LoadSceneNow("Other");
        engine->LoadSceneNow("HomeScene");
        ASSERT_TRUE(UntilShown());
    }
    Settle();
    EXPECT_EQ(hub->webViewClosed.listenerCount(), 1);
    thumb->OpenWebView();
    const int pictures = server->RequestCount("/thumbs/a.png") + server->RequestCount("/thumbs/b.png");
    EXPECT_EQ(AskBrowser("https://play.google.com/store/apps/details?id=io.orvo.blockstack"), std::nullopt);
    ASSERT_TRUE(UntilShown());
    Settle();
    EXPECT_EQ(opened,
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=io.orvo.blockstack"});
    EXPECT_EQ(server->RequestCount("/thumbs/a.png") + server->RequestCount("/thumbs/b.png"), pictures + 1);
}

TEST_F(MoreAppsDisplayTest, APictureThatFailsLeavesTheThumbnailHiddenAndInert) {
    struct Case {
        std::string name;
        std::string image;
    };
    for (const Case& c : std::vector<Case>{{"missing", "{{SERVER}}/thumbs/none.png"},
                                           {"not a picture", "{{SERVER}}/thumbs/garbage.png"},
                                           {"not a web address", "file:///etc/passwd"}}) {
        SCOPED_TRACE(c.name);
        SetFeed("<LOAD>" + Img(1, c.image, "{{SERVER}}/pages/a.html") + "</LOAD>");
        testsupport::LogCapture log;
        Start();
        ASSERT_TRUE(RunUntil([&] { return thumb->moreAppButton.Get() != nullptr; }));
        EXPECT_TRUE(log.Contains("error = "));
        EXPECT_FALSE(thumb->moreAppButtonImage.Get()->enabled());
        EXPECT_EQ(thumb->moreAppButtonComp.Get()->onClick.listenerCount(), 0);
    }
}

TEST_F(MoreAppsDisplayTest, AFailedPictureKeepsThePreviousOne) {
    Start();
    ASSERT_TRUE(UntilShown());
    engine::SpritePtr shown = thumb->buttonThumbSprite;
    fs::remove(content.path() / "thumbs/a.png");
    fs::remove(content.path() / "thumbs/b.png");
    testsupport::LogCapture log;
    thumb->DisplayMoreAppsThumb(nullptr, 0);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("error = "); }));
    Frame();
    EXPECT_EQ(thumb->buttonThumbSprite, shown);
    EXPECT_TRUE(thumb->moreAppButtonImage.Get()->enabled());
    EXPECT_EQ(thumb->moreAppButtonImage.Get()->sprite, shown);
}

TEST_F(MoreAppsDisplayTest, HostilePageAddressesNeverReachTheBrowserOrTheSystem) {
    const std::vector<std::string> hostile = {"javascript:alert(document.cookie)",
                                              "file:///etc/passwd",
                                              "intent://x#Intent;end",
                                              "data:text/html,hi",
                                              "http://user:pw@127.0.0.1/a.html",
                                              "http://127.0.0.1/a b.html"};
    std::string feed = "<LOAD>";
    for (const std::string& page : hostile) feed += Img(1, "{{SERVER}}/thumbs/a.png", page);
    feed += "<Icon>";
    for (size_t i = 0; i < hostile.size(); ++i)
        feed += "<Bottom Imagelink=\"{{SERVER}}/thumbs/i1.png\" ImageClicklink=\"" + hostile[i] + "\"/>";
    feed += "</Icon></LOAD>";
    SetFeed(feed);
    Start();
    ASSERT_EQ(thumb->xmlContents.size(), hostile.size());
    ASSERT_TRUE(RunUntil([&] { return thumb->moreAppButton.Get() != nullptr; }));
    Settle();
    EXPECT_TRUE(Calls("loadWebView").empty());
    EXPECT_FALSE(thumb->moreAppButtonImage.Get()->enabled());

    // The strip's icons open their links with the system: every tap is refused there.
    thumb->DisplayMoreAppsThumbBottom();
    ASSERT_TRUE(RunUntil([&] { return Find("Canvas/Background") != nullptr; }));
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 3; ++i)
            if (engine::GameObject* slot = Find("Canvas/Background/MoreAppsBottom_" + std::to_string(i)))
                slot->GetComponent<engine::Button>()->onClick.Invoke();
    }
    EXPECT_TRUE(opened.empty()) << opened.front();
    // The pictures shown went into the more-apps folder and nowhere else.
    for (auto& e : fs::recursive_directory_iterator(dir.path())) {
        std::string f = fs::relative(e.path(), dir.path()).string();
        if (!e.is_directory() && f.rfind("MoreApps/", 0) != 0 && f.rfind("analytics/", 0) != 0 &&
            f.rfind("prefs", 0) != 0)
            ADD_FAILURE() << "written outside the more-apps folder: " << f;
    }
    EXPECT_FALSE(fs::is_empty(dir.path() / "MoreApps/CornerThumbs"));
}

TEST_F(MoreAppsDisplayTest, AFeedThatCannotBeUsedShowsNothing) {
    struct Case {
        std::string name;
        std::string feed;
    };
    const std::vector<Case> cases = {
        {"broken XML", "<LOAD>" + Img(1, "{{SERVER}}/thumbs/a.png", "{{SERVER}}/pages/a.html") + "<Icon>"},
        {"over the size cap", "<LOAD>" + Img(1, "{{SERVER}}/thumbs/a.png", "{{SERVER}}/pages/a.html") +
                                  std::string(MoreAppsThumb::kMaxFeedBytes, ' ') + "</LOAD>"},
        {"a corner entry without its page",
         "<LOAD><Img priority=\"1\" scale=\"0.2\" Align=\"topright\" Imagelink=\"{{SERVER}}/thumbs/a.png\"/></LOAD>"},
        {"a corner entry of scale 0",
         "<LOAD>" + Img(1, "{{SERVER}}/thumbs/a.png", "{{SERVER}}/pages/a.html", "topright", "0") +
             "</LOAD>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFeed(c.feed);
        Start();
        thumb->DisplayMoreAppsThumbBottom();
        Settle();
        EXPECT_EQ(thumb->moreAppButton.Get(), nullptr);
        EXPECT_TRUE(Calls("loadWebView").empty());
        EXPECT_EQ(server->RequestCount("/thumbs/a.png"), 0);
        EXPECT_EQ(Find("Canvas/Background"), nullptr);
    }
}

TEST(MoreAppsStripGeometry, FollowsTheScreenWidth) {
    struct Case {
        int W;
        float width, height;
        int left, margin;
    };
    for (const Case& c :
         {Case{1080, 378, 90, 101, 8}, Case{1000, 350, 250.f / 3, 93, 7}, Case{540, 189, 45, 50, 4}}) {
        SCOPED_TRACE(c.W);
        BottomStripGeometry g = BottomStripGeometry::ForScreenWidth(c.W);
        EXPECT_FLOAT_EQ(g.width, c.width);
        EXPECT_FLOAT_EQ(g.height, c.height);
        EXPECT_EQ(g.left, c.left);
        EXPECT_EQ(g.right, c.margin);
        EXPECT_EQ(g.top, c.margin);
        EXPECT_EQ(g.bottom, c.margin);
        EXPECT_FLOAT_EQ(g.spacing, static_cast<float>(c.margin));
        EXPECT_FLOAT_EQ(g.y, 10);
    }
}

TEST_F(MoreAppsDisplayTest, TheStripAt1080PixelsWide) {
    SetFeed(R"(<LOAD><Icon>
      <Bottom Imagelink="{{SERVER}}/thumbs/i1.png" ImageClicklink="market://details?id=io.orvo.one"/>
      <Bottom Imagelink="{{SERVER}}/thumbs/i2.png" ImageClicklink="market://details?id=io.orvo.two"/>
      <Bottom Imagelink="{{SERVER}}/thumbs/i3.png" ImageClicklink="market://details?id=io.orvo.three"/>
    </Icon></LOAD>)");
    Start(1080, 1920);
    thumb->DisplayMoreAppsThumbBottom();
    ASSERT_TRUE(RunUntil([&] {
        engine::GameObject* bg = engine::GameObject::Find("Canvas/Background");
        return bg && bg->activeSelf();
    }));
    engine::GameObject* bg = Find("Canvas/Background");
    auto* rect = bg->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->sizeDelta(), (Vec2{378, 90}));
    EXPECT_EQ(rect->anchorMin(), (Vec2{0.5f, 0}));
    EXPECT_EQ(rect->anchorMax(), (Vec2{0.5f, 0}));
    EXPECT_EQ(rect->pivot(), (Vec2{0.5f, 0}));
    EXPECT_EQ(rect->anchoredPosition(), (Vec2{0, 10}));
    auto* image = bg->GetComponent<engine::Image>();
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->name, "panel_moreApps");
    EXPECT_EQ(image->color, (engine::Color{1, 1, 1, 0.5f}));
    auto* layout = bg->GetComponent<engine::HorizontalLayoutGroup>();
    EXPECT_EQ(layout->padding.left, 101);
    EXPECT_EQ(layout->padding.right, 8);
    EXPECT_EQ(layout->padding.top, 8);
    EXPECT_EQ(layout->padding.bottom, 8);
    EXPECT_EQ(layout->spacing, 8);
    EXPECT_EQ(layout->childAlignment, engine::TextAnchor::MiddleCenter);

    // Three different entries, each slot opening its own link with the referrer tag.
    std::set<std::string> links;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* slot = Find("Canvas/Background/MoreAppsBottom_" + std::to_string(i));
        ASSERT_NE(slot, nullptr) << i;
        ASSERT_NE(slot->GetComponent<engine::Image>(), nullptr) << i;
        opened.clear();
        slot->GetComponent<engine::Button>()->onClick.Invoke();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NE(opened[0].find("&referrer=utm_source%3DQuillo_Harbor%26utm_medium%3Dicon_style"),
                  std::string::npos);
        links.insert(opened[0]);
    }
    EXPECT_EQ(links.size(), 3u);
}

TEST_F(MoreAppsDisplayTest, TheStripFollowsTheWindowWhenItIsResized) {
    // Built at 540 x 960, then the window changes: size, margins and icons stay those of the new
    // width in pixels.
    SetFeed(R"(<LOAD><Icon>
      <Bottom Imagelink="{{SERVER}}/thumbs/i1.png" ImageClicklink="market://details?id=io.orvo.one"/>
      <Bottom Imagelink="{{SERVER}}/thumbs/i2.png" ImageClicklink="market://details?id=io.orvo.two"/>
    </Icon></LOAD>)");
    Start(540, 960);
    thumb->DisplayMoreAppsThumbBottom();
    ASSERT_TRUE(RunUntil([&] {
        engine::GameObject* bg = engine::GameObject::Find("Canvas/Background");
        return bg && bg->activeSelf();
    }));
    auto* rect = Find("Canvas/Background")->GetComponent<engine::RectTransform>();
    auto* layout = Find("Canvas/Background")->GetComponent<engine::HorizontalLayoutGroup>();
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1080, 1920}, std::pair{540, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::SetSize(w, h);
        Frame();
        engine::Canvas::ForceUpdateCanvases();
        const BottomStripGeometry g = BottomStripGeometry::ForScreenWidth(w);
        const float perUnit = rect->canvasScale();
        engine::Rect r = rect->screenRect();
        EXPECT_NEAR(r.width, g.width, 0.5f);
        EXPECT_NEAR(r.height, g.height, 0.5f);
        EXPECT_NEAR(r.x + r.width / 2, static_cast<float>(w) / 2, 0.5f);
        EXPECT_NEAR(r.y, g.y * perUnit, 0.5f);
        EXPECT_NEAR(layout->padding.left * perUnit, static_cast<float>(g.left), 0.01f);
        EXPECT_NEAR(layout->spacing * perUnit, g.spacing, 0.01f);
        engine::Rect icon =
            Find("Canvas/Background/MoreAppsBottom_0")->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_NEAR(icon.height, g.height - static_cast<float>(g.top + g.bottom), 0.5f);
    }
}

TEST_F(MoreAppsDisplayTest, TheStripShowsWhatTheFeedAndTheCacheGive) {
    struct Case {
        std::string name;
        std::string icons;  // Bottom elements
        int slots;          // -1: no strip at all
        int pictures;
        bool shown;
    };
    auto bottom = [](const std::string& image, const std::string& id) {
        return "<Bottom Imagelink=\"{{SERVER}}/thumbs/" + image +
               "\" ImageClicklink=\"market://details?id=" + id + "\"/>";
    };
    const std::vector<Case> cases = {
        {"no entries", "", -1, 0, false},
        {"one entry", bottom("i1.png", "a"), 1, 1, true},
        // The walk stops at the failing download: the entry is listed, its slot has no picture,
        // and the entries after it are not there at all.
        {"download error in the middle",
         bottom("i1.png", "a") + bottom("none.png", "b") + bottom("i2.png", "c") + bottom("i3.png", "d"), 2,
         1, true},
        {"a cached file that is not a picture", bottom("i1.png", "a") + bottom("garbage.png", "b"), 2, -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFeed("<LOAD><Icon>" + c.icons + "</Icon></LOAD>");
        Start();
        ASSERT_TRUE(RunToEnd(thumb->DownloadAndDisplayThumbBottom()));
        engine::GameObject* bg = Find("Canvas/Background");
        if (c.slots < 0) {
            EXPECT_EQ(bg, nullptr);
            continue;
        }
        // Hidden objects are not found by path: look through the canvas's children.
        engine::Transform* canvas = Find("Canvas")->transform();
        engine::Transform* strip = nullptr;
        for (int i = 0; i < canvas->childCount(); ++i)
            if (canvas->GetChild(i)->gameObject()->name == "Background") strip = canvas->GetChild(i);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->gameObject()->activeSelf(), c.shown);
        if (c.pictures < 0) continue;
        EXPECT_EQ(strip->childCount(), c.slots);
        int pictures = 0;
        for (int i = 0; i < strip->childCount(); ++i) {
            engine::GameObject* slot = strip->GetChild(i)->gameObject();
            EXPECT_NE(slot->GetComponent<engine::Button>(), nullptr);
            if (slot->GetComponent<engine::Image>()) ++pictures;
        }
        EXPECT_EQ(pictures, c.pictures);
    }
}

}  // namespace

namespace {

// The browser asks from a thread of its own while the game keeps framing: the decisions, the
// analytics events and the close hand-off stay consistent (and ThreadSanitizer sees no race).
class RedirectFromTheBrowserThread : public MoreAppsDisplayTest {
  public:
    void Run() {
        SetUp();
        if (!HasFatalFailure()) Body();
        TearDown();
    }

  private:
    void TestBody() override {}
    void Body() {
        Start();
        ASSERT_TRUE(UntilShown());
        thumb->OpenWebView();
        auto loads = Calls("loadWebView");
        ASSERT_FALSE(loads.empty());
        std::shared_ptr<sdk::android::JavaProxy> callback = loads.back().args.back().AsProxy();
        const std::string store = "https://promo.play.google.com/store/apps/details?id=io.orvo.wavesurf";
        const std::string page = server->httpUrl() + "/pages/starfall.html";
        const std::string back = server->httpUrl() + "/pages/back.html";
        constexpr int kAsks = 300;

        std::atomic<bool> done{false};
        std::vector<std::string> answers;
        std::thread browser([&] {
            for (int i = 0; i < kAsks; ++i) {
                const std::string& url = i % 3 == 0 ? store : i % 3 == 1 ? page : back;
                JavaValue answer = callback->Invoke("redirectURL", {JavaValue(url)});
                answers.push_back(answer.isNull() ? "null" : answer.AsString());
            }
            done = true;
        });
        while (!done) Frame();
        browser.join();
        Settle();

        for (int i = 0; i < kAsks; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(answers[static_cast<size_t>(i)], i % 3 == 1 ? page : "null");
        }
        EXPECT_EQ(EventCount("MoreApps_Redirect"), kAsks);
        // Every store link that was handed over is the cleaned one; at least the last close opened it.
        ASSERT_FALSE(opened.empty());
        for (const std::string& url : opened)
            EXPECT_EQ(url, "https://play.google.com/store/apps/details?id=io.orvo.wavesurf");
        EXPECT_FALSE(thumb->canShow());
        EXPECT_FALSE(thumb->moreAppsClose.load());
        EXPECT_TRUE(UntilShown());
    }
};

TEST(Threads, MoreAppsRedirectsFromTheBrowserThreadWhileTheGameFrames) {
    RedirectFromTheBrowserThread().Run();
}

}  // namespace

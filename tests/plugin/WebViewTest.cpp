// The in-app browser's managed side against the desktop stand-in of the native plug-in (which
// only records the browser calls in a headless run), and the in-engine browser panel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"
#include "plugin/PluginManager.h"
#include "plugin/ui/UIManager.h"
#include "plugin/webview/AndroidWV.h"
#include "plugin/webview/NativePluginManager.h"
#include "plugin/webview/WebViewCallback.h"
#include "plugin/webview/WebViewManager.h"
#include "plugin/webview/WebViewUI.h"
#include "sdk/android/AndroidPlayer.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/JavaException.h"
#include "support/LogCapture.h"
#include "tests/plugin/HubFixture.h"

using namespace OrvoPlugin::WebView;
using sdk::android::DesktopOrvoPlugin;
using sdk::android::JavaType;
using sdk::android::JavaValue;

namespace {

class WebViewBridgeTest : public ::testing::Test {
  protected:
    WebViewBridgeTest() : plugin(sdk::android::DesktopJavaRuntime::Current()->orvoPlugin()) {
        plugin->SetMode(DesktopOrvoPlugin::Mode::Scripted);
        plugin->SetAnswerDelay(std::chrono::hours(1));
    }
    ~WebViewBridgeTest() override {
        plugin.reset();
        sdk::android::JavaBackend::Reset();
    }

    // The WebViewCallback the native side got with a recorded call (its last argument).
    static std::shared_ptr<sdk::android::JavaProxy> CallbackOf(const DesktopOrvoPlugin::RecordedCall& call) {
        // EXPECT is used because ASSERT needs a function that returns void. The next line
        // therefore repeats the test and returns null rather than reading an argument that is not
        // there.
        EXPECT_FALSE(call.args.empty());
        if (call.args.empty() || call.args.back().type() != JavaType::Proxy) return nullptr;
        return call.args.back().AsProxy();
    }
    // What the native side hears when it asks the callback about url.
    static JavaValue AskRedirect(const std::shared_ptr<sdk::android::JavaProxy>& cb, const std::string& url) {
        return cb->Invoke("redirectURL", {JavaValue(url)});
    }

    engine::Engine engine;  // a fresh app start: fresh plug-in stand-in, handles forgotten
    testsupport::LogCapture log;
    std::shared_ptr<DesktopOrvoPlugin> plugin;
};

TEST_F(WebViewBridgeTest, ManagerOperationsReachTheNativeMethodsWithPixelShiftZero) {
    WebViewManager manager;
    manager.loadWebView("https://promo.example/page.html", [](const std::string&) { return std::nullopt; });
    manager.displayWebView();
    manager.closeWebView();

    auto calls = plugin->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "loadWebView");
    ASSERT_EQ(calls[0].args.size(), 3u);
    EXPECT_EQ(calls[0].args[0].AsString(), "https://promo.example/page.html");
    EXPECT_EQ(calls[0].args[1].type(), JavaType::Int);
    // The manager's loadWebView takes no number; it fills in 0 itself as the second native
    // argument.
    EXPECT_EQ(calls[0].args[1].AsInt(), 0);
    auto cb = CallbackOf(calls[0]);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->interfaceName(), "com.orvo.bridge.WebViewCallback");
    // A callback without a redirect would answer with the address itself, so a null answer can
    // only come from the lambda given to the manager.
    EXPECT_TRUE(AskRedirect(cb, "https://promo.example/next").isNull())
        << "the manager's redir was passed on";
    EXPECT_EQ(calls[1].method, "displayWebView");
    EXPECT_TRUE(calls[1].args.empty());
    EXPECT_EQ(calls[2].method, "closeWebView");
    // The manager's close takes no callback and sends none. The bridge's closeWebView with a
    // handler uses another native method, closeBrowserView.
    EXPECT_TRUE(calls[2].args.empty());
}

TEST_F(WebViewBridgeTest, BridgeOperationsSendTheirArgumentsInOrder) {
    AndroidWV wv;
    std::vector<int32_t> closed;
    wv.loadWebView("https://a.example/", 7, nullptr);
    // The method names differ on the two sides: openWebView here is showBrowserView on the native
    // side.
    wv.openWebView("https://b.example/", 3, [](const std::string& u) { return u + "?b"; });
    wv.closeWebView([&](int32_t result) { closed.push_back(result); });

    auto calls = plugin->calls();
    ASSERT_EQ(calls.size(), 3u);
    struct Expect {
        const char* method;
        const char* url;
        int32_t number;
    } expected[] = {{"loadWebView", "https://a.example/", 7}, {"showBrowserView", "https://b.example/", 3}};
    // Stops after two calls because the third, closeBrowserView, has the callback as its single
    // argument.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].method);
        EXPECT_EQ(calls[i].method, expected[i].method);
        ASSERT_EQ(calls[i].args.size(), 3u);
        EXPECT_EQ(calls[i].args[0].AsString(), expected[i].url);
        EXPECT_EQ(calls[i].args[1].AsInt(), expected[i].number);
    }
    EXPECT_EQ(AskRedirect(CallbackOf(calls[0]), "https://x.example/").AsString(), "https://x.example/")
        << "a callback without redirect answers with the address unchanged";
    EXPECT_EQ(AskRedirect(CallbackOf(calls[1]), "https://x.example/").AsString(), "https://x.example/?b");

    EXPECT_EQ(calls[2].method, "closeBrowserView");
    ASSERT_EQ(calls[2].args.size(), 1u);
    // The handler runs inside this call: 5 is in the list on the next line although no frame has
    // run. Dialog taps, in contrast, wait for a frame.
    CallbackOf(calls[2])->Invoke("closeBrowserView", {JavaValue(int32_t{5})});
    EXPECT_EQ(closed, std::vector<int32_t>{5});
}

TEST_F(WebViewBridgeTest, FirstNativeCallSetsMainActivityAndGetsTheInstanceOnce) {
    WebViewManager manager;
    manager.loadWebView("https://a.example/", nullptr);
    manager.displayWebView();
    manager.closeWebView();
    manager.webView.closeWebView([](int32_t) {});
    // Three operations on the manager and one on its bridge share a single setup.
    EXPECT_EQ(plugin->calls().size(), 4u);
    EXPECT_EQ(plugin->mainActivitySetCount(), 1);
    EXPECT_EQ(plugin->getInstanceCount(), 1);
    EXPECT_TRUE(plugin->mainActivity() == sdk::android::AndroidPlayer::currentActivity());
    EXPECT_TRUE(NativePluginManager::PluginInstance() == plugin->instance());
    EXPECT_EQ(NativePluginManager::PluginClass().name(), "com.orvo.bridge.OrvoPlugin");

    // The dialog side keeps a pair of its own: its first call sets up once more, then neither
    // side sets up again.
    OrvoPlugin::UI::UIManager ui;
    // Raises both counters from 1 to 2, because the dialog side does not use the browser side's
    // handles. The two calls after it leave them at 2.
    ui.showDialog("T", "M", {"OK"}, nullptr);
    manager.displayWebView();
    ui.showDialog("T", "M", {"OK"}, nullptr);
    EXPECT_EQ(plugin->mainActivitySetCount(), 2);
    EXPECT_EQ(plugin->getInstanceCount(), 2);
}

TEST_F(WebViewBridgeTest, EveryCallThatTakesACallbackMakesANewOne) {
    WebViewManager manager;
    std::vector<std::string> askedFirst, askedSecond;
    manager.loadWebView("https://one.example/", [&](const std::string& u) {
        askedFirst.push_back(u);
        return std::optional<std::string>(u);
    });
    manager.loadWebView("https://two.example/", [&](const std::string& u) {
        askedSecond.push_back(u);
        return std::optional<std::string>(u);
    });
    manager.webView.openWebView("https://three.example/", 1, nullptr);
    manager.webView.openWebView("https://three.example/", 1, nullptr);
    // An empty handler is enough to get a callback object of its own.
    manager.webView.closeWebView(CloseBrowserHandler());
    manager.webView.closeWebView(CloseBrowserHandler());

    auto calls = plugin->calls();
    ASSERT_EQ(calls.size(), 6u);
    // Compares the calls in pairs of the same method: 0 with 1, 2 with 3, 4 with 5.
    for (size_t i = 0; i < calls.size(); i += 2)
        EXPECT_NE(CallbackOf(calls[i]), CallbackOf(calls[i + 1])) << i;
    // Asks through the second callback; the first redirect stays unasked, so loading a new page
    // does not mix up the two.
    AskRedirect(CallbackOf(calls[1]), "https://two.example/b");
    EXPECT_TRUE(askedFirst.empty());
    EXPECT_EQ(askedSecond, std::vector<std::string>{"https://two.example/b"});
}

TEST_F(WebViewBridgeTest, ErrorsOfTheNativeSideReachTheCallerAndNothingIsKept) {
    sdk::android::JavaBackend::Install(sdk::android::DesktopJavaRuntime::Create());  // no plug-in class
    WebViewManager manager;
    try {
        manager.loadWebView("https://a.example/", nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const sdk::android::JavaException& e) {
        EXPECT_EQ(e.javaClass(), "java.lang.ClassNotFoundException");
    }
    // The failed first call kept nothing, so this one looks for the class again and fails in the
    // same way.
    EXPECT_THROW(manager.displayWebView(), sdk::android::JavaException);

    sdk::android::JavaBackend::Reset();
    plugin = sdk::android::DesktopJavaRuntime::Current()->orvoPlugin();
    manager.displayWebView();
    EXPECT_EQ(plugin->calls().size(), 1u);
    EXPECT_EQ(plugin->mainActivitySetCount(), 1);
    EXPECT_EQ(plugin->getInstanceCount(), 1);
}

TEST(WebViewCallbackTest, RedirectUrlLogsAndAnswersWhatRedirectDecides) {
    struct Case {
        const char* name;
        RedirectFunction redirect;
        // An empty optional stands for a null answer, which the redirect gives when it takes the
        // address over.
        std::optional<std::string> answer;
    };
    const std::string url = "https://promo.example/store?id=1";
    const Case cases[] = {
        {"no redirect", nullptr, url},
        {"keeps it", [](const std::string& u) { return std::optional<std::string>(u); }, url},
        {"replaces it", [](const std::string&) { return std::optional<std::string>("https://b.example/"); },
         "https://b.example/"},
        {"takes it over", [](const std::string&) { return std::nullopt; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        auto cb = std::make_shared<WebViewCallback>();
        // The redirect is a plain field that can be set after construction. Null is allowed and
        // means that the address is kept.
        cb->redirect = c.redirect;
        JavaValue got = cb->Invoke("redirectURL", {JavaValue(url)});
        if (c.answer) {
            ASSERT_EQ(got.type(), JavaType::String);
            EXPECT_EQ(got.AsString(), *c.answer);
        } else {
            EXPECT_TRUE(got.isNull());
        }
        // The line is logged with the address that was asked about, not the answer, and also when
        // the redirect takes it over.
        EXPECT_EQ(log.Count("Redirecting to " + url), 1);
    }
}

TEST(WebViewCallbackTest, CloseBrowserViewCallsTheHandlerWhenThereIsOne) {
    std::vector<int32_t> got;
    WebViewCallback with([&](int32_t r) { got.push_back(r); });
    with.Invoke("closeBrowserView", {JavaValue(int32_t{0})});
    with.Invoke("closeBrowserView", {JavaValue(int32_t{-3})});
    // Zero and negative results are passed on as they are; no value is held back as meaning
    // nothing.
    EXPECT_EQ(got, (std::vector<int32_t>{0, -3}));

    WebViewCallback without;
    // Without a handler the call is accepted and answers null rather than raising.
    EXPECT_TRUE(without.Invoke("closeBrowserView", {JavaValue(int32_t{1})}).isNull());
}

TEST(WebViewCallbackTest, UnknownMethodsAndWrongArgumentsRaiseAsJavaWould) {
    WebViewCallback cb;
    // The callback also answers toString, a method that every Java object has, beside the two of
    // its own interface.
    EXPECT_EQ(cb.Invoke("toString", {}).type(), JavaType::String);
    // This name belongs to the dialog callback. The two lines below use known names with an
    // argument of the wrong type and with none, and these raise as well.
    EXPECT_THROW(cb.Invoke("onButtonTapped", {JavaValue(std::string("OK"))}), sdk::android::JavaException);
    EXPECT_THROW(cb.Invoke("redirectURL", {JavaValue(int32_t{1})}), sdk::android::JavaException);
    EXPECT_THROW(cb.Invoke("closeBrowserView", {}), sdk::android::JavaException);
}

using WebViewHubTest = testsupport::HubFixture;

TEST_F(WebViewHubTest, TheHubOwnsOneBrowserFacadeForTheProcess) {
    OrvoPlugin::PluginManager* hub = StartHub();
    ASSERT_NE(hub, nullptr);
    WebViewManager* web = hub->webView();
    ASSERT_NE(web, nullptr);
    // The hub and its browser facade have to survive a scene load; the pointer taken before it is
    // compared with a new lookup after it.
    engine->LoadSceneNow("HomeScene");
    Frame();
    EXPECT_EQ(OrvoPlugin::PluginManager::Instance()->webView(), web);
    web->loadWebView("https://promo.example/", nullptr);
    auto calls = sdk::android::DesktopJavaRuntime::Current()->orvoPlugin()->CallsTo("loadWebView");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1].AsInt(), 0);
}

// --- the in-engine browser panel --------------------------------------------------------------

class WebViewUITest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before GetSystem, which looks up the renderer that this call installs.
        engine::InstallInputAndUI(engine);
        ui = engine.GetSystem<engine::UIRenderer>();
    }
    void TearDown() override {
        // The engine goes first, then the renderer is released from Graphics while it still
        // exists, then destroyed, and the surface it draws into is freed last. A test that did not
        // draw has neither.
        engine.Shutdown();
        if (renderer) {
            engine::Graphics::ReleaseRenderer(renderer);
            SDL_DestroyRenderer(renderer);
        }
        if (surface) SDL_FreeSurface(surface);
    }
    // A scene object "Canvas" with a canvas, and the component on an object of its own.
    WebViewUI* Build(bool withCanvas = true) {
        // The canvas has to exist before the component is added: the tests read web->canvas and
        // web->webPanel right after Build, with no frame between.
        if (withCanvas) engine::RectTransform::Create("Canvas")->gameObject()->AddComponent<engine::Canvas>();
        return engine::GameObject::Create("Browser")->AddComponent<WebViewUI>();
    }
    void Frame() { engine.Frame(1.f / 60.f); }
    // The canvases drawn on a software renderer of the screen's size over black.
    std::vector<Uint32> Draw() {
        const int w = engine::Screen::width(), h = engine::Screen::height();
        // Created on first use at the current screen size and then kept, so a test that changes
        // the size must discard both before it draws again.
        if (!surface) {
            surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            renderer = SDL_CreateSoftwareRenderer(surface);
        }
        EXPECT_NE(renderer, nullptr) << SDL_GetError();
        // Filled with zeros, so without a renderer the caller still gets a buffer of the expected
        // size.
        std::vector<Uint32> px(static_cast<size_t>(w) * h);
        if (!renderer) return px;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        engine::Graphics g(renderer);
        ui->DrawCanvases(g);
        // The row length is w * 4 bytes because the ARGB8888 format uses four bytes for each
        // pixel.
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
        return px;
    }

    engine::Engine engine;
    engine::UIRenderer* ui = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_F(WebViewUITest, PanelIsAHiddenCyanPanelCoveringTheWholeCanvas) {
    struct Size {
        int w, h;
    } sizes[] = {{540, 960}, {1280, 720}};
    for (Size s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The size is set before the canvas and panel are built and before Draw creates its
        // surface, so all of them agree on it.
        engine::Screen::SetSize(s.w, s.h);
        WebViewUI* web = Build();
        ASSERT_TRUE(web->canvas);
        ASSERT_TRUE(web->webPanel);
        EXPECT_EQ(web->webPanel->name, "WebPanel");
        EXPECT_TRUE(web->webPanel->transform()->parent() == web->canvas->transform());
        EXPECT_FALSE(web->webPanel->activeSelf());
        // The mask drops the alpha byte: the black background reads as 0xFF000000 and becomes 0,
        // so any other value was drawn by the panel.
        for (Uint32 p : Draw())
            if ((p & 0xFFFFFF) != 0) {
                ADD_FAILURE() << "the hidden panel drew";
                // One failure is enough; without the break, a visible panel would report every
                // pixel.
                break;
            }

        web->OpenWebView();
        // Drawn with no frame in between, so opening takes effect at once, while closing waits for
        // a frame.
        auto px = Draw();
        const size_t n = px.size();
        // Samples the four corners and the middle of the left edge. At 540 by 960 there are 518400
        // pixels, so these are 0, 539, 259200 (row 480, column 0), 517860 and 518399. Cyan that
        // let the black through would come out darker than 0x00FFFF.
        for (size_t i : {size_t{0}, size_t(s.w - 1), n / 2, n - size_t(s.w), n - 1})
            EXPECT_EQ(px[i] & 0xFFFFFF, 0x00FFFFu) << "pixel " << i << " is not opaque cyan";

        // The next size starts from an empty scene and a renderer of its own size.
        engine::Object::Destroy(web->canvas->gameObject());
        engine::Object::Destroy(web->gameObject());
        // The destroyed objects are gone after this frame, so the next Build does not meet the old
        // Canvas.
        Frame();
        engine::Graphics::ReleaseRenderer(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        // Cleared so that the next Draw creates a pair of the new size, and so that TearDown does
        // not free these a second time.
        renderer = nullptr;
        surface = nullptr;
    }
}

// CloseWebView only marks the close, and the next frame hides the panel and raises the event. Two
// closes before a frame therefore raise it once, and a panel that was not shown raises it too.
TEST_F(WebViewUITest, CloseIsHandledOnTheNextFrameOnce) {
    struct Case {
        const char* name;
        bool shown;
        int closes;
    } cases[] = {{"shown, closed twice", true, 2}, {"never shown, closed once", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebViewUI* web = Build();
        std::vector<bool> raised;
        web->webViewClosed.Add([&](bool status) { raised.push_back(status); });
        if (c.shown) web->OpenWebView();
        for (int i = 0; i < c.closes; ++i) web->CloseWebView();
        // A shown panel is still visible here and a hidden one still hidden, so the expected state
        // is the one from before the close.
        EXPECT_EQ(web->webPanel->activeSelf(), c.shown) << "nothing happens before the frame";
        EXPECT_TRUE(raised.empty());
        Frame();
        EXPECT_FALSE(web->webPanel->activeSelf());
        EXPECT_EQ(raised, std::vector<bool>{true});
        Frame();
        EXPECT_EQ(raised.size(), 1u);
        engine::Object::Destroy(web->canvas->gameObject());
        engine::Object::Destroy(web->gameObject());
        // Finishes the two destroys so that the next case builds its own Canvas from an empty
        // scene.
        Frame();
    }
}

TEST_F(WebViewUITest, WithoutACanvasThereIsNoPanelButTheCloseIsStillReported) {
    // An object named "Canvas" without a canvas component does not count.
    engine::GameObject::Create("Canvas");
    WebViewUI* web = Build(false);
    EXPECT_FALSE(web->canvas);
    EXPECT_FALSE(web->webPanel);
    int raised = 0;
    web->webViewClosed.Add([&](bool) { ++raised; });
    // With no panel to show, opening does nothing, and the close that follows is still reported on
    // the frame. Code waiting for the event is therefore not left hanging.
    web->OpenWebView();
    web->CloseWebView();
    Frame();
    EXPECT_EQ(raised, 1);
}

TEST_F(WebViewUITest, APanelDestroyedWithItsCanvasLeavesTheComponentHarmless) {
    WebViewUI* web = Build();
    engine::Object::Destroy(web->canvas->gameObject());
    Frame();
    // The panel is a child of the canvas and goes with it. The component lives on another object,
    // so it remains, and its reference to the panel now reads as false.
    EXPECT_FALSE(web->webPanel);
    web->OpenWebView();
    web->CloseWebView();
    // The close requested above is handled in this frame, where the component has to cope with a
    // panel that is gone.
    EXPECT_NO_THROW(Frame());
}

}  // namespace

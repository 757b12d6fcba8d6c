// The desktop browser view behind the plug-in stand-in, driven through the Java bridge against
// fake helper programs (small shell scripts): the JSON lines going out, navigations answered from
// the browser's own thread, hostile or garbled lines, helpers that are missing, die or stop
// reading. The real WebKitGTK helper needs a display and is checked by hand, not here.
// The "Threads." tests cross threads and run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/WebRequest.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/DesktopWebView.h"
#include "sdk/android/JavaClass.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using namespace sdk::android;
using namespace std::chrono_literals;
using Plugin = DesktopOrvoPlugin;
using json = nlohmann::json;

namespace {

// A WebViewCallback that answers "redirectURL" with a rule and notes where it was asked.
class RedirectRecorder : public JavaProxy {
  public:
    using Rule = std::function<std::optional<std::string>(const std::string&)>;
    // The rule maps a requested address to the one to load, or to no value to refuse the
    // navigation.
    explicit RedirectRecorder(Rule rule) : JavaProxy(Plugin::webViewCallback), rule_(std::move(rule)) {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override {
        // The lock is held while the rule runs, so a rule must not lock this recorder's mutex
        // itself; std::mutex is not recursive.
        std::lock_guard lock(mutex);
        if (method == "redirectURL") {
            asked.push_back(args.at(0).AsString());
            threads.push_back(std::this_thread::get_id());
            auto answer = rule_(asked.back());
            // No value becomes a Java null, which the helper receives as a null url in its decide
            // command.
            return answer ? JavaValue(*answer) : JavaValue();
        }
        if (method == "closeBrowserView") {
            closed.push_back(args.at(0).AsInt());
            threads.push_back(std::this_thread::get_id());
            return {};
        }
        return JavaProxy::Invoke(method, args);
    }
    std::mutex mutex;
    std::vector<std::string> asked;
    std::vector<int32_t> closed;
    std::vector<std::thread::id> threads;

  private:
    Rule rule_;
};

std::optional<std::string> Same(const std::string& u) {
    return u;
}

// A plug-in in Browser mode whose helper is a script written for the test. The script's input
// lines are appended to "received" in the test's folder.
class BrowserRig {
  public:
    explicit BrowserRig(const std::string& onLoad = "", const std::string& body = "")
        : rt(DesktopJavaRuntime::CreateDefault()), plugin(rt->orvoPlugin()) {
        plugin->SetMode(Plugin::Mode::Scripted);
        plugin->SetWebViewMode(Plugin::WebViewMode::Browser);
        instance = JavaClass(*rt, Plugin::className).CallStatic<JavaObject>("getInstance");
        // body replaces the whole script, while onLoad only fills in the usual one. With both
        // empty no helper is set, and the test has to call UseScript or SetWebViewHelper before it
        // loads a page.
        if (!body.empty() || !onLoad.empty()) UseScript(body.empty() ? Echoing(onLoad) : body);
    }
    // Stops the helper before the members go. dir is declared first and thus destroyed last, so
    // the folder outlives the script that writes into it.
    ~BrowserRig() { plugin->Shutdown(); }

    // The usual fake: records every line, and prints onLoad's lines after each "load".
    std::string Echoing(const std::string& onLoad) const {
        // An empty IFS and read -r keep blanks and backslashes, so the JSON is stored as it came.
        // The patterns expect compact JSON without a space after the colon. A lone ":" is the
        // shell's no-op for a load without a reaction, and quit ends the script with status 0.
        return "while IFS= read -r line; do\n"
               "  printf '%s\\n' \"$line\" >> '" +
               dir.file("received") +
               "'\n"
               "  case \"$line\" in\n"
               "    *'\"cmd\":\"load\"'*) " +
               (onLoad.empty() ? ":" : onLoad) +
               " ;;\n"
               "    *'\"cmd\":\"quit\"'*) exit 0 ;;\n"
               "  esac\n"
               "done\n";
    }
    void UseScript(const std::string& body) {
        // A new name per script, so that replacing the helper does not overwrite one that is still
        // running.
        const std::string path = dir.file("helper-" + std::to_string(scripts++) + ".sh");
        // The temporary stream closes at the end of this statement. That matters, because a script
        // still open for writing may fail to start.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
        plugin->SetWebViewHelper(path);
    }
    std::vector<json> Received() const {
        std::vector<json> out;
        std::ifstream in(dir.file("received"));
        // The helper may be appending while this reads, so the last line can be cut off. With
        // exceptions turned off, such a line becomes a discarded value, which ReceivedCmd then
        // skips; a later poll sees it whole.
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line, nullptr, false));
        return out;
    }
    std::vector<json> ReceivedCmd(const std::string& cmd) const {
        std::vector<json> out;
        for (auto& j : Received())
            if (j.is_object() && j.value("cmd", "") == cmd) out.push_back(j);
        return out;
    }
    // Waits for a condition (a safety limit, not a timing check).
    static bool Eventually(const std::function<bool()>& done) {
        // The condition is tested before the deadline, so one that already holds returns at once
        // and the 20 seconds are spent only on a failure.
        for (auto end = std::chrono::steady_clock::now() + 20s; !done();) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    void Load(const std::string& url, std::shared_ptr<JavaProxy> cb) {
        instance.Call<void>("loadWebView", url, int32_t{0}, std::move(cb));
    }

    testsupport::TempDir dir;
    std::shared_ptr<DesktopJavaRuntime> rt;
    std::shared_ptr<Plugin> plugin;
    JavaObject instance;
    int scripts = 0;
};

std::string Say(const std::string& jsonLine) {
    return "printf '%s\\n' '" + jsonLine + "'";
}

TEST(Threads, BrowserNavigationsAreAnsweredFromTheBrowsersOwnThread) {
    testsupport::LogCapture log;  // outlives the rig, whose threads log until it is gone
    // The fake browser asks three times after the load: a page that is kept, an old address that
    // is exchanged for a new one, and a market link that is refused. The ids tie each answer to
    // its question.
    BrowserRig rig(Say(R"({"event":"navigate","id":1,"url":"https://promo.example/page"})") + "; " +
                   Say(R"({"event":"navigate","id":2,"url":"https://promo.example/old","redirect":true})") +
                   "; " + Say(R"({"event":"navigate","id":3,"url":"market://details?id=io.other"})"));
    auto cb = std::make_shared<RedirectRecorder>([](const std::string& u) -> std::optional<std::string> {
        if (u.rfind("market:", 0) == 0) return std::nullopt;
        if (u.find("/old") != std::string::npos) return std::string("https://promo.example/new");
        return u;
    });
    // The helper fetches the page itself: it is told about the web layer's extra authority.
    const engine::WebSettings before = engine::WebRequest::defaults();
    engine::WebSettings web = before;
    web.extraAuthorityFile = "/srv/promo/authority.pem";
    engine::WebRequest::SetDefaults(web);
    rig.Load("https://promo.example/page", cb);
    // The defaults are shared by the whole process. They are put back right after the load, before
    // an ASSERT can leave the test, and the load command has already picked up the authority file
    // by then.
    engine::WebRequest::SetDefaults(before);
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("decide").size() == 3; }));

    auto load = rig.ReceivedCmd("load");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0]["url"], "https://promo.example/page");
    EXPECT_EQ(load[0]["trust"], "/srv/promo/authority.pem");
    EXPECT_TRUE(rig.ReceivedCmd("show").empty()) << "a loaded view stays hidden";
    auto decide = rig.ReceivedCmd("decide");
    EXPECT_EQ(decide[0], (json{{"cmd", "decide"}, {"id", 1}, {"url", "https://promo.example/page"}}));
    EXPECT_EQ(decide[1], (json{{"cmd", "decide"}, {"id", 2}, {"url", "https://promo.example/new"}}));
    EXPECT_EQ(decide[2], (json{{"cmd", "decide"}, {"id", 3}, {"url", nullptr}}));
    {
        std::lock_guard lock(cb->mutex);
        EXPECT_EQ(cb->asked.size(), 3u);
        for (auto id : cb->threads)
            EXPECT_NE(id, std::this_thread::get_id()) << "asked on the caller's thread";
    }

    rig.instance.Call<void>("displayWebView");
    rig.instance.Call<void>("closeWebView");
    // Commands arrive in the order they were sent, so once close has been written the show before
    // it is in the file too.
    ASSERT_TRUE(BrowserRig::Eventually([&] { return !rig.ReceivedCmd("close").empty(); }));
    EXPECT_EQ(rig.ReceivedCmd("show").size(), 1u);
    EXPECT_EQ(rig.plugin->CallsTo("loadWebView").size(), 1u) << "the calls are still recorded";
}

TEST(Threads, TheLatestLoadsCallbackAnswersAndCloseBrowserViewIsReported) {
    // The script repeats this question after each load, so the number of decide lines equals the
    // number of loads answered.
    BrowserRig rig(Say(R"({"event":"navigate","id":1,"url":"https://promo.example/a"})"));
    auto first = std::make_shared<RedirectRecorder>(Same);
    // Refuses everything, unlike the first callback, so a null url in the second decision proves
    // which of the two was asked.
    auto second = std::make_shared<RedirectRecorder>([](const std::string&) { return std::nullopt; });
    rig.Load("https://promo.example/a", first);
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("decide").size() == 1; }));
    rig.instance.Call<void>("showBrowserView", std::string("https://promo.example/a"), int32_t{2}, second);
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("decide").size() == 2; }));
    EXPECT_TRUE(rig.ReceivedCmd("decide")[1]["url"].is_null()) << "answered by the second callback";
    EXPECT_EQ(rig.ReceivedCmd("show").size(), 1u) << "showBrowserView loads and shows";

    auto closer = std::make_shared<RedirectRecorder>(Same);
    rig.instance.Call<void>("closeBrowserView", std::shared_ptr<JavaProxy>(closer));
    ASSERT_TRUE(BrowserRig::Eventually([&] {
        std::lock_guard lock(closer->mutex);
        return !closer->closed.empty();
    }));
    std::lock_guard lock(closer->mutex);
    EXPECT_EQ(closer->closed, std::vector<int32_t>{0});
    EXPECT_NE(closer->threads.at(0), std::this_thread::get_id());
    EXPECT_FALSE(rig.ReceivedCmd("close").empty());
}

TEST(Threads, GarbledAndHostileLinesFromTheHelperAreIgnored) {
    // The lines fail in turn as text, as incomplete JSON, as an array, by an event that is no
    // string, by an id that is a string, by a numeric url and by a missing url. None of them may
    // produce a decision; only ids 4 and 9 are complete navigations.
    const std::string garbage =
        Say("not json at all") + "; " + Say("{") + "; " + Say("[1,2,3]") + "; " + Say(R"({"event":5})") +
        "; " + Say(R"({"event":"navigate","id":"1","url":"https://x.example/"})") + "; " +
        Say(R"({"event":"navigate","id":2,"url":5})") + "; " + Say(R"({"event":"navigate","id":3})") + "; " +
        Say(R"({"event":"navigate","id":4,"url":"https://x.example/\u0000\n{\"cmd\":\"quit\"}"})") + "; " +
        // a line of 2 MiB, then one without its end, finished by the next valid line
        "head -c 2097152 /dev/zero | tr '\\0' a; echo; " + Say(R"({"event":"unknown"})") + "; " +
        "printf '\\377\\376 broken utf-8\\n'; " +
        Say(R"({"event":"navigate","id":9,"url":"https://ok.example/"})");
    testsupport::LogCapture log;  // outlives the rig, whose threads log until it is gone
    BrowserRig rig(garbage);
    auto cb = std::make_shared<RedirectRecorder>(Same);
    rig.Load("https://promo.example/", cb);
    // Id 9 is the last line printed, so its decision shows that the reader got past everything
    // before it.
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("decide").size() == 2; }));
    auto decide = rig.ReceivedCmd("decide");
    EXPECT_EQ(decide[0]["id"], 4) << "an address with odd characters is still only an address";
    // The length is given because the text contains a zero byte, where a plain literal would end:
    // 18 characters of address, the zero byte, the newline and 14 characters of JSON make 34.
    EXPECT_EQ(decide[0]["url"], std::string("https://x.example/\0\n{\"cmd\":\"quit\"}", 34));
    EXPECT_EQ(decide[1], (json{{"cmd", "decide"}, {"id", 9}, {"url", "https://ok.example/"}}));
    // The newline inside the address goes out escaped within the JSON string, so the helper still
    // reads one decide line and no separate quit.
    EXPECT_TRUE(rig.ReceivedCmd("quit").empty()) << "an answer cannot smuggle a command";
    EXPECT_TRUE(rig.plugin->webView()->running());
    EXPECT_TRUE(log.Contains("a line from the helper longer than"));
    EXPECT_TRUE(log.Contains("ignored a line from the helper that is not an event"));
    EXPECT_TRUE(log.Contains("ignored a navigation without an id or an address"));
}

TEST(Threads, MissingDeadAndStuckHelpersNeverTakeTheGameDown) {
    struct Case {
        const char* name;
        std::string script;  // empty: no program at that path
        const char* logged;
    } cases[] = {
        {"missing", "", "could not start"},
        {"a broken program", "\x01\x02\n", "the helper ended (exit status 127)"},
        {"ends at once", "exit 3\n", "the helper ended (exit status 3)"},
        {"killed by a signal", "kill -9 $$\n", "the helper ended (signal 9)"},
        {"ends after the first line", "read -r line; exit 0\n", "the helper ended (exit status 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;  // outlives the rig, whose threads log until it is gone
        BrowserRig rig;
        if (c.script.empty())
            rig.plugin->SetWebViewHelper(rig.dir.file("no-such-helper"));
        else
            rig.UseScript(c.script);
        auto cb = std::make_shared<RedirectRecorder>(Same);
        // Repeated so that the calls also meet a helper that has already ended. Depending on
        // timing a round may find it starting, alive or gone, and in all three states the calls
        // must return without throwing.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NO_THROW(rig.Load("https://promo.example/", cb));
            EXPECT_NO_THROW(rig.instance.Call<void>("displayWebView"));
            EXPECT_NO_THROW(rig.instance.Call<void>("closeWebView"));
        }
        // The end of a process is noticed some time after the calls return, so the log is polled.
        EXPECT_TRUE(BrowserRig::Eventually([&] { return log.Contains(c.logged); }));
        EXPECT_EQ(rig.plugin->CallsTo("loadWebView").size(), 3u);
    }
}

TEST(Threads, ADeadHelperIsReplacedByTheNextLoad) {
    BrowserRig rig;
    // Set after construction because the script needs the path of the rig's own folder. It records
    // one command and ends, which leaves a dead helper behind.
    rig.UseScript("read -r line; printf '%s\\n' \"$line\" >> '" + rig.dir.file("received") + "'; exit 0\n");
    auto cb = std::make_shared<RedirectRecorder>(Same);
    rig.Load("https://promo.example/one", cb);
    // The second load must not begin while the first helper still runs, or it could be sent to
    // that one and prove nothing about a replacement.
    ASSERT_TRUE(BrowserRig::Eventually([&] { return !rig.plugin->webView()->running(); }));
    rig.Load("https://promo.example/two", cb);
    // Both runs append to the same file, so two load lines mean that a second process was started
    // and read its command.
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("load").size() == 2; }));
    EXPECT_EQ(rig.ReceivedCmd("load")[1]["url"], "https://promo.example/two");
}

TEST(Threads, TheViewFollowsTheGameWindowWhileAPageIsOpen) {
    BrowserRig rig("");
    rig.UseScript(rig.Echoing(""));
    rig.Load("https://promo.example/one", std::make_shared<RedirectRecorder>(Same));
    auto view = rig.plugin->webView();
    ASSERT_NE(view, nullptr);
    using G = DesktopWebView::Geometry;
    const G moved{40, 30, 540, 960}, resized{40, 30, 1280, 720}, later{0, 0, 800, 700};
    // Of these calls, moved and resized send a place command. The repeated position and the
    // unknown window send nothing, which makes two in all.
    view->Follow(moved);
    view->Follow(moved);         // already there
    view->Follow(std::nullopt);  // no window known
    rig.instance.Call<void>("displayWebView");
    view->Follow(resized);
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("place").size() == 2; }));
    // Closed: nothing to move until the next page, which is placed by its load.
    rig.instance.Call<void>("closeWebView");
    // No page is open, so this position is dropped. It is not remembered as sent either: the same
    // value is sent further down, once the new page is open.
    view->Follow(later);
    rig.Load("https://promo.example/two", std::make_shared<RedirectRecorder>(Same));
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("load").size() == 2; }));
    auto place = rig.ReceivedCmd("place");
    // Still two after the second load, so neither the call made while closed nor the load itself
    // produced a place command.
    ASSERT_EQ(place.size(), 2u);
    EXPECT_EQ(place[0], (json{{"cmd", "place"}, {"x", 40}, {"y", 30}, {"w", 540}, {"h", 960}}));
    EXPECT_EQ(place[1], (json{{"cmd", "place"}, {"x", 40}, {"y", 30}, {"w", 1280}, {"h", 720}}));
    view->Follow(later);
    view->Follow(resized);
    rig.instance.Call<void>("closeWebView");
    // close was sent after the last two positions, so when the second one is in the file they are
    // as well: 2 + 2 = 4.
    ASSERT_TRUE(BrowserRig::Eventually([&] { return rig.ReceivedCmd("close").size() == 2; }));
    EXPECT_EQ(rig.ReceivedCmd("place").size(), 4u) << "the new page follows too";
}

TEST(Threads, AHelperThatStopsReadingNeverBlocksTheCallerAndIsEndedAtShutdown) {
    testsupport::LogCapture log;  // outlives the rig, whose threads log until it is gone
    BrowserRig rig;
    // With SIGTERM ignored, asking the process to end is not enough, so Shutdown has to use force
    // for running() to become false.
    rig.UseScript("trap '' TERM\nwhile :; do sleep 1; done\n");  // reads nothing, ignores SIGTERM
    rig.Load("https://promo.example/", std::make_shared<RedirectRecorder>(Same));
    // Far more than a pipe holds: the calls still return, the extra commands are dropped.
    for (int i = 0; i < 10000; ++i) rig.instance.Call<void>("displayWebView");
    // A show command takes at least 15 bytes with its newline, so 10000 of them are about 150000
    // bytes, while a Linux pipe holds 65536 by default. Which of the two messages appears depends
    // on how the writing failed.
    EXPECT_TRUE(log.Contains("the helper is not reading; a command was dropped") ||
                log.Contains("the helper can no longer be reached"));
    // Taken before Shutdown, so that the same view can be asked afterwards whether its helper is
    // gone.
    auto view = rig.plugin->webView();
    ASSERT_NE(view, nullptr);
    rig.plugin->Shutdown();
    EXPECT_FALSE(view->running());
}

TEST(AndroidWebView, RecordModeStartsNoHelperAndNeverAsks) {
    BrowserRig rig(Say(R"({"event":"navigate","id":1,"url":"https://promo.example/"})"));
    // The rig has already chosen Browser mode and set a working script. Switching before the first
    // load is enough, since the view is not created until a page is loaded; that is why webView()
    // stays null.
    rig.plugin->SetWebViewMode(Plugin::WebViewMode::Record);
    auto cb = std::make_shared<RedirectRecorder>(Same);
    rig.Load("https://promo.example/", cb);
    rig.instance.Call<void>("displayWebView");
    rig.instance.Call<void>("closeBrowserView", std::shared_ptr<JavaProxy>(cb));
    EXPECT_TRUE(rig.plugin->WaitIdle());
    EXPECT_EQ(rig.plugin->webView(), nullptr);
    // The three calls are recorded all the same, while the callback gets neither a question nor a
    // close report.
    EXPECT_EQ(rig.plugin->calls().size(), 3u);
    std::lock_guard lock(cb->mutex);
    EXPECT_TRUE(cb->asked.empty());
    EXPECT_TRUE(cb->closed.empty());
}

TEST(AndroidWebView, TheBrowserIsChosenOnlyWithARealDisplayUnlessTheVariableSays) {
    struct Case {
        const char* variable;
        Plugin::Mode dialogs;
        Plugin::WebViewMode expected;
    } cases[] = {
        {nullptr, Plugin::Mode::Native, Plugin::WebViewMode::Browser},
        {nullptr, Plugin::Mode::Scripted, Plugin::WebViewMode::Record},
        {"record", Plugin::Mode::Native, Plugin::WebViewMode::Record},
        {"BROWSER", Plugin::Mode::Scripted, Plugin::WebViewMode::Browser},
        {"nonsense", Plugin::Mode::Native, Plugin::WebViewMode::Browser},
        {"nonsense", Plugin::Mode::Scripted, Plugin::WebViewMode::Record},
    };
    for (const Case& c : cases) {
        testsupport::ScopedEnv env(Plugin::webViewVariable, c.variable);
        EXPECT_EQ(Plugin::DetectWebViewMode(c.dialogs), c.expected) << (c.variable ? c.variable : "(unset)");
    }
}

TEST(AndroidWebView, TheHelperIsFoundThroughTheVariableFirst) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv env(DesktopWebView::helperVariable, dir.file("my-helper").c_str());
    // Nothing creates this file, so the path from the variable is returned without a check that a
    // helper exists there. A wrong path shows up later, when the helper fails to start.
    EXPECT_EQ(DesktopWebView::FindHelper(), dir.file("my-helper"));
}

}  // namespace

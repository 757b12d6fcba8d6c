// The dialog manager and its native bridge, against the desktop stand-in of the native plug-in.
// The stand-in never answers on its own here (its answer delay is an hour): taps are reported by
// the tests, through the callback objects the plug-in received.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "plugin/ui/NativePluginManager.h"
#include "plugin/ui/UIManager.h"
#include "sdk/android/AndroidPlayer.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/JavaException.h"
#include "support/LogCapture.h"

using namespace OrvoPlugin::UI;
using sdk::android::DesktopOrvoPlugin;
using sdk::android::JavaType;
using sdk::android::JavaValue;
using Strings = std::vector<std::string>;

namespace {

class UIManagerTest : public ::testing::Test {
  protected:
    UIManagerTest() : plugin(sdk::android::DesktopJavaRuntime::Current()->orvoPlugin()) {
        plugin->SetMode(DesktopOrvoPlugin::Mode::Scripted);
        plugin->SetAnswerDelay(std::chrono::hours(1));
    }
    ~UIManagerTest() override {
        plugin.reset();
        sdk::android::JavaBackend::Reset();  // joins the plug-in's thread while the log capture lives
    }

    // The callback the native side got with a recorded call (its last argument).
    std::shared_ptr<sdk::android::JavaProxy> CallbackOf(const DesktopOrvoPlugin::RecordedCall& call) {
        // Needs a call that has at least one argument and ends in a proxy. A recorded sendEmail
        // ends in a string and does not qualify.
        return call.args.back().AsProxy();
    }
    // Invokes the callback on the calling thread, by method name as the native side would. The
    // handler has not run when this returns; a Frame() has to follow.
    void Tap(const DesktopOrvoPlugin::RecordedCall& call, const std::string& btn) {
        CallbackOf(call)->Invoke("onButtonTapped", {JavaValue(btn)});
    }
    // Runs one engine frame, which delivers work handed to the main thread.
    void Frame() { engine.Frame(1.f / 60.f); }

    // Declaration order matters: the constructor fetches plugin from the current runtime, which is
    // that of this engine only because engine is built first.
    engine::Engine engine;  // a fresh app start: fresh plug-in stand-in, handles forgotten
    testsupport::LogCapture log;
    std::shared_ptr<DesktopOrvoPlugin> plugin;
    UIManager manager;
};

// Title, message and buttons travel as one string array with the two texts in front, so the
// buttons Yes, No, Later arrive as five strings. The callback is the second argument.
TEST_F(UIManagerTest, ShowDialogSendsTitleMessageAndButtonsInOrder) {
    struct Case {
        Strings buttons;
        Strings sent;
    };
    // The last case has one button with an empty text. That still counts as a button and is sent;
    // it is the empty list that gets refused.
    const Case cases[] = {
        {{"OK"}, {"Title", "Message", "OK"}},
        {{"Yes", "No", "Later"}, {"Title", "Message", "Yes", "No", "Later"}},
        {{""}, {"Title", "Message", ""}},
    };
    for (const Case& c : cases) {
        // The handler is null, yet the checks below still expect a proxy, so the native side gets
        // a callback object either way.
        manager.showDialog("Title", "Message", c.buttons, nullptr);
        auto call = plugin->calls().back();
        EXPECT_EQ(call.method, "showDialog");
        ASSERT_EQ(call.args.size(), 2u);
        EXPECT_EQ(call.args[0].AsStringArray(), c.sent);
        ASSERT_EQ(call.args[1].type(), JavaType::Proxy);
        EXPECT_EQ(CallbackOf(call)->interfaceName(), "com.orvo.bridge.AlertViewCallback");
    }
}

TEST_F(UIManagerTest, BridgeOperationsMakeOneNativeCallEach) {
    struct Case {
        const char* method;
        std::function<void()> op;
        // Empty for showParentalDialog, whose first argument is an array rather than a string;
        // that array is compared after the loop.
        std::vector<std::string> strings;  // the leading string arguments, in order
    };
    const std::vector<Case> cases = {
        {"showParentalDialog",
         [&] {
             // Goes through manager.ui because the manager's own showParentalDialog answers by
             // itself and makes no native call.
             manager.ui.showParentalDialog({"Ask a parent", "3 + 4 = ?", "7", "8"}, nullptr);
         },
         {}},
        {"showConsentDialog",
         [&] { manager.showConsentDialog("https://terms.example", "https://privacy.example", nullptr); },
         {"https://terms.example", "https://privacy.example"}},
        {"showConsentUpdateDialog",
         [&] { manager.showConsentUpdateDialog("https://privacy.example", "Accepted", nullptr); },
         {"https://privacy.example", "Accepted"}},
        {"sendEmail",
         [&] { manager.SendEmail("The body", "The subject", "support@orvo.example"); },
         {"The body", "The subject", "support@orvo.example"}},
    };
    for (const Case& c : cases) {
        size_t before = plugin->calls().size();
        c.op();
        auto calls = plugin->calls();
        // Counting from the size before the operation shows that it made exactly one call, and
        // makes calls.back() below the call of this case.
        ASSERT_EQ(calls.size(), before + 1) << c.method;
        const auto& call = calls.back();
        EXPECT_EQ(call.method, c.method);
        for (size_t i = 0; i < c.strings.size(); ++i)
            EXPECT_EQ(call.args.at(i).AsString(), c.strings[i]) << c.method;
        bool takesCallback = std::string(c.method) != "sendEmail";
        // Comparing two booleans catches both mistakes: a callback that is missing and one that
        // sendEmail should not have.
        EXPECT_EQ(call.args.back().type() == JavaType::Proxy, takesCallback) << c.method;
    }
    EXPECT_EQ(plugin->CallsTo("showParentalDialog").at(0).args[0].AsStringArray(),
              (Strings{"Ask a parent", "3 + 4 = ?", "7", "8"}));
}

// Three empty strings still lead to a native call, unlike the consent dialogs, which check their
// arguments first.
TEST_F(UIManagerTest, SendEmailLogsBeforeTheNativeCallAndTestsNoArgument) {
    manager.SendEmail("", "", "");
    ASSERT_TRUE(plugin->WaitIdle());  // the plug-in's thread logs its refusal; let it finish first
    EXPECT_EQ(log.Count("sendEmail android ui"), 1);
    // The plug-in logs too, so finding this line in front shows that the manager wrote it before
    // making the call.
    EXPECT_EQ(log.lines.front(), "sendEmail android ui");
    ASSERT_EQ(plugin->CallsTo("sendEmail").size(), 1u);
}

TEST_F(UIManagerTest, ShowDialogWithoutButtonsLogsAndMakesNoNativeCall) {
    bool called = false;
    manager.showDialog("Title", "Message", {}, [&](const std::string&) { called = true; });
    EXPECT_EQ(log.Count("Alert requires at least 1 button"), 1);
    EXPECT_EQ(log.levels.back(), engine::LogLevel::Error);
    // The button check comes before any use of the plug-in, so a refused dialog leaves even the
    // one-time setup undone, as the two counters below show.
    EXPECT_TRUE(plugin->calls().empty());
    EXPECT_EQ(plugin->mainActivitySetCount(), 0) << "not even the plug-in class was touched";
    EXPECT_EQ(plugin->getInstanceCount(), 0);
    // Handlers are delivered by a frame, so called is tested after one; a test before it would
    // miss a late call.
    Frame();
    EXPECT_FALSE(called);
}

// Arguments are checked in order and the check stops at the first empty one: two empty strings
// give the service message alone, and the privacy message needs a service address that is present.
TEST_F(UIManagerTest, ConsentOperationsReportTheFirstMissingArgumentOnly) {
    const std::string service = "Consent alert requires a service url string!";
    const std::string privacy = "Consent alert requires a privacy url string!";
    const std::string url = "Consent alert requires a url string!";
    const std::string status = "Consent alert requires a status string!";
    bool called = false;
    AlertHandler handler = [&](const std::string&) { called = true; };
    struct Case {
        std::function<void()> op;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {[&] { manager.showConsentDialog("", "", handler); }, service},
        {[&] { manager.showConsentDialog("", "https://privacy.example", handler); }, service},
        {[&] { manager.showConsentDialog("https://terms.example", "", handler); }, privacy},
        {[&] { manager.showConsentUpdateDialog("", "", handler); }, url},
        {[&] { manager.showConsentUpdateDialog("https://privacy.example", "", handler); }, status},
    };
    for (const Case& c : cases) {
        // Both lists are emptied before each case, so the comparisons below cover the whole output
        // of one operation: one line, at error level.
        log.lines.clear();
        log.levels.clear();
        c.op();
        EXPECT_EQ(log.lines, Strings{c.logged});
        EXPECT_EQ(log.levels, std::vector<engine::LogLevel>{engine::LogLevel::Error});
    }
    EXPECT_TRUE(plugin->calls().empty());
    Frame();
    EXPECT_FALSE(called);
}

// The handler gets true before showParentalDialog returns, with no frame and no native dialog.
// Order, zero, negative and largest values make no difference to the result.
TEST_F(UIManagerTest, ParentalDialogPassesAtOnceWhateverTheNumbers) {
    const std::pair<int32_t, int32_t> numbers[] = {{1, 8}, {8, 1}, {0, 0}, {-5, INT32_MAX}};
    for (auto [a, b] : numbers) {
        std::vector<bool> results;
        manager.showParentalDialog(a, b, [&](bool ok) { results.push_back(ok); });
        EXPECT_EQ(results, std::vector<bool>{true}) << a << ", " << b;
    }
    EXPECT_TRUE(plugin->calls().empty()) << "the gate asks nothing of the native side";
}

TEST_F(UIManagerTest, ParentalDialogWithoutHandlerIsReportedNotThrown) {
    EXPECT_NO_THROW(manager.showParentalDialog(1, 2, nullptr));
    EXPECT_EQ(log.Count("showParentalDialog requires a handler"), 1);
}

TEST_F(UIManagerTest, FirstNativeCallSetsMainActivityAndGetsTheInstanceOnce) {
    manager.showDialog("A", "B", {"OK"}, nullptr);
    manager.showConsentDialog("https://terms.example", "https://privacy.example", nullptr);
    manager.showConsentUpdateDialog("https://privacy.example", "Declined", nullptr);
    manager.SendEmail("b", "s", "support@orvo.example");
    manager.ui.showParentalDialog({"T", "M", "OK"}, nullptr);
    // Five different operations share one setup: the activity is set and the instance fetched by
    // the first, and the other four reuse the handles.
    EXPECT_EQ(plugin->calls().size(), 5u);
    EXPECT_EQ(plugin->mainActivitySetCount(), 1);
    EXPECT_EQ(plugin->getInstanceCount(), 1);
    EXPECT_TRUE(plugin->mainActivity() == sdk::android::AndroidPlayer::currentActivity());
    // The handles are asked for after the counters have been read, so the asking cannot affect the
    // counts.
    EXPECT_TRUE(NativePluginManager::PluginInstance() == plugin->instance());
    EXPECT_EQ(NativePluginManager::PluginClass().name(), "com.orvo.bridge.OrvoPlugin");
}

// Both dialogs have the same button texts, so a tap can be matched to its handler only by the
// callback object it arrives through.
TEST_F(UIManagerTest, TwoDialogsGetTwoCallbacksAndATapReachesOnlyItsOwnHandler) {
    Strings first, second;
    manager.showDialog("Q1", "M", {"OK", "Cancel"}, [&](const std::string& b) { first.push_back(b); });
    manager.showDialog("Q2", "M", {"OK", "Cancel"}, [&](const std::string& b) { second.push_back(b); });
    auto calls = plugin->CallsTo("showDialog");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(CallbackOf(calls[0]), CallbackOf(calls[1]));

    Tap(calls[0], "Cancel");
    Frame();
    EXPECT_EQ(first, Strings{"Cancel"});
    EXPECT_TRUE(second.empty());
    Tap(calls[1], "OK");
    Frame();
    // The first handler still holds its single answer, so the second tap did not run it again.
    EXPECT_EQ(first, Strings{"Cancel"});
    EXPECT_EQ(second, Strings{"OK"});
}

// Uses text outside ASCII to show that the button text passes through the callback, the log and
// the handler without change.
TEST_F(UIManagerTest, TapIsLoggedAtOnceAndHandledOnALaterFrameUnchanged) {
    Strings got;
    manager.showDialog("Q", "M", {"Größer ✓"}, [&](const std::string& b) { got.push_back(b); });
    Tap(plugin->calls().back(), "Größer ✓");
    EXPECT_EQ(log.Count("Button tapped: Größer ✓"), 1);
    EXPECT_TRUE(got.empty()) << "handlers run on the main thread's next frame, not inside the native call";
    Frame();
    EXPECT_EQ(got, Strings{"Größer ✓"});
    // A second frame would deliver the tap again if it had stayed queued after the first.
    Frame();
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(UIManagerTest, ConsentAnswerReachesItsHandler) {
    Strings got;
    manager.showConsentDialog("https://terms.example", "https://privacy.example",
                              [&](const std::string& b) { got.push_back(b); });
    Tap(plugin->calls().back(), "Decline");
    Frame();
    EXPECT_EQ(got, Strings{"Decline"});
}

TEST_F(UIManagerTest, ErrorsOfTheNativeSideReachTheCallerAndNothingIsKept) {
    sdk::android::JavaBackend::Install(sdk::android::DesktopJavaRuntime::Create());  // no plug-in class
    try {
        manager.showDialog("T", "M", {"OK"}, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const sdk::android::JavaException& e) {
        EXPECT_EQ(e.javaClass(), "java.lang.ClassNotFoundException");
        EXPECT_EQ(e.message(), "com.orvo.bridge.OrvoPlugin");
    }
    // A second failure shows that the first attempt left no half-made handle behind that a later
    // call would take for a finished setup.
    EXPECT_THROW(manager.SendEmail("b", "s", "a@b.example"), sdk::android::JavaException);

    // With the plug-in back, the next call sets everything up as a first call would.
    sdk::android::JavaBackend::Reset();
    plugin = sdk::android::DesktopJavaRuntime::Current()->orvoPlugin();
    plugin->SetAnswerDelay(std::chrono::hours(1));
    manager.showDialog("T", "M", {"OK"}, nullptr);
    EXPECT_EQ(plugin->calls().size(), 1u);
    EXPECT_EQ(plugin->mainActivitySetCount(), 1);
    EXPECT_EQ(plugin->getInstanceCount(), 1);
}

// Each app start begins with new handles: the first native call of the run sets up again.
TEST(NativePluginManagerTest, HandlesAreForgottenAtEveryAppStart) {
    std::weak_ptr<DesktopOrvoPlugin> firstPlugin;
    for (int run = 0; run < 2; ++run) {
        engine::Engine engine;
        auto plugin = sdk::android::DesktopJavaRuntime::Current()->orvoPlugin();
        EXPECT_TRUE(firstPlugin.expired()) << "run " << run;
        firstPlugin = plugin;
        plugin->SetAnswerDelay(std::chrono::hours(1));
        UIManager manager;
        manager.showDialog("T", "M", {"OK"}, nullptr);
        // The second dialog must not set up again, so each run counts one setup for two calls.
        manager.showDialog("T", "M", {"OK"}, nullptr);
        EXPECT_EQ(plugin->mainActivitySetCount(), 1) << "run " << run;
        EXPECT_EQ(plugin->getInstanceCount(), 1) << "run " << run;
    }
    // The loop leaves the last run's runtime installed; this removes it before another test
    // starts.
    sdk::android::JavaBackend::Reset();
}

}  // namespace

// The desktop stand-in of the publisher's native plug-in: what it records, how its dialogs are
// answered and what it hands to the system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "sdk/android/AndroidPlayer.h"
#include "sdk/android/DesktopJavaRuntime.h"
#include "sdk/android/DesktopOrvoPlugin.h"
#include "sdk/android/JavaClass.h"
#include "sdk/android/JavaException.h"
#include "support/ScopedEnv.h"
#include "support/LogCapture.h"

using namespace sdk::android;
using namespace std::chrono_literals;
using Plugin = DesktopOrvoPlugin;

namespace {

using testsupport::ScopedEnv;

// A callback as the game would pass it; records every report.
class Recorder : public JavaProxy {
  public:
    // The bridge matches a proxy by its interface name, so the same recorder can pass as an alert
    // callback or, with another name, as a web view callback.
    explicit Recorder(std::string iface = Plugin::alertViewCallback) : JavaProxy(std::move(iface)) {}
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override {
        // Methods other than the tap go to the base class, which answers the Object methods and
        // raises NoSuchMethodError for unknown ones.
        if (method != "onButtonTapped") return JavaProxy::Invoke(method, args);
        std::lock_guard lock(mutex_);
        taps_.push_back(args.at(0).AsString());
        return {};
    }
    // Returns a copy made under the lock, because a tap can arrive on the plug-in's thread while
    // the test reads.
    std::vector<std::string> taps() const {
        std::lock_guard lock(mutex_);
        return taps_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> taps_;
};

class OrvoPluginTest : public ::testing::Test {
  protected:
    OrvoPluginTest()
        : noAnswers_(Plugin::answersVariable, nullptr),
          rt(DesktopJavaRuntime::CreateDefault()),
          plugin(rt->orvoPlugin()),
          cls(*rt, Plugin::className) {
        // Fixes the mode so that the result does not depend on whether the machine running the
        // tests has a display.
        plugin->SetMode(Plugin::Mode::Scripted);
        plugin->SetAnswerDelay(0ms);
    }
    // Runs before the members are destroyed, so the plug-in stops while the runtime and the class
    // handle still exist. A test may have called Shutdown already; a second call has to be
    // harmless.
    ~OrvoPluginTest() override { plugin->Shutdown(); }

    JavaObject Instance() const { return cls.CallStatic<JavaObject>("getInstance"); }
    // The strings are the title, the message and then the button titles. The call returns before
    // the dialog is answered, so read the recorder's taps after Settle.
    std::shared_ptr<Recorder> Show(const std::vector<std::string>& strings) {
        auto cb = std::make_shared<Recorder>();
        Instance().Call<void>("showDialog", strings, cb);
        return cb;
    }
    // ASSERT needs a function that returns void. When it fails it leaves Settle, not the test that
    // called it.
    void Settle() { ASSERT_TRUE(plugin->WaitIdle()); }

    // Has to stay the first member. Members are initialised in the order of declaration, so the
    // answers variable is cleared before CreateDefault builds the plug-in, and answers set in the
    // outer environment cannot leak into a test.
    ScopedEnv noAnswers_;
    std::shared_ptr<DesktopJavaRuntime> rt;
    std::shared_ptr<Plugin> plugin;
    JavaClass cls;
};

TEST_F(OrvoPluginTest, GetInstanceReturnsTheSingletonAndCountsCalls) {
    // Zero at this point shows that creating the runtime and looking up the class do not count as
    // getInstance calls.
    EXPECT_EQ(plugin->getInstanceCount(), 0);
    JavaObject a = Instance();
    JavaObject b = Instance();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == plugin->instance());
    EXPECT_EQ(a.className(), Plugin::className);
    EXPECT_EQ(plugin->getInstanceCount(), 2);
}

TEST_F(OrvoPluginTest, MainActivityTakesOnlyAnActivityAndCountsStores) {
    JavaObject activity =
        JavaClass(*rt, AndroidPlayer::className).GetStatic<JavaObject>(AndroidPlayer::activityField);
    cls.SetStatic("mainActivity", activity);
    EXPECT_EQ(plugin->mainActivitySetCount(), 1);
    EXPECT_TRUE(plugin->mainActivity() == activity);
    // Neither a string nor an object of an unrelated class is an activity. Both stores are refused
    // before they count, so the counter stays at 1 and the field keeps the earlier activity.
    EXPECT_THROW(cls.SetStatic("mainActivity", "activity"), JavaException);
    EXPECT_THROW(cls.SetStatic("mainActivity", Instance()), JavaException);
    EXPECT_EQ(plugin->mainActivitySetCount(), 1);
    EXPECT_TRUE(cls.GetStatic<JavaObject>("mainActivity") == activity);
}

TEST_F(OrvoPluginTest, InstanceMethodsAreRecordedWithTheirArguments) {
    // The fixture's destructor shuts the plug-in down, which cuts this hour short.
    plugin->SetAnswerDelay(1h);  // only the recording matters here
    auto alert = std::make_shared<Recorder>();
    auto web = std::make_shared<Recorder>(Plugin::webViewCallback);
    const std::vector<std::string> strings{"T", "M", "OK"};
    struct Case {
        const char* method;
        std::vector<JavaValue> args;
    };
    // Keep one row per method: the loop expects exactly one recorded call under the row's name, so
    // a second row for the same method would fail.
    const std::vector<Case> cases = {
        {"showDialog", {strings, alert}},
        {"showParentalDialog", {strings, alert}},
        {"showConsentDialog", {"https://s.example", "https://p.example", alert}},
        {"showConsentUpdateDialog", {"https://p.example", "Accepted", alert}},
        {"sendEmail", {"body", "subject", "a@b.example"}},
        {"loadWebView", {"https://w.example", int32_t{0}, web}},
        {"displayWebView", {}},
        {"closeWebView", {}},
        {"showBrowserView", {"https://w.example", int32_t{2}, web}},
        {"closeBrowserView", {web}},
    };
    for (const Case& c : cases) {
        Instance().CallArgs(c.method, c.args);
        auto recorded = plugin->CallsTo(c.method);
        ASSERT_EQ(recorded.size(), 1u) << c.method;
        // Stops the test when the counts differ, because the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(recorded[0].args.size(), c.args.size()) << c.method;
        for (size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(recorded[0].args[i].Describe(), c.args[i].Describe()) << c.method << " argument " << i;
    }
    // The loop calls getInstance for each row, and this total shows that those calls are not part
    // of calls().
    EXPECT_EQ(plugin->calls().size(), cases.size());
}

TEST_F(OrvoPluginTest, ArgumentsOfTheWrongKindFindNoMethod) {
    auto alert = std::make_shared<Recorder>();
    auto web = std::make_shared<Recorder>(Plugin::webViewCallback);
    struct Case {
        const char* method;
        std::vector<JavaValue> args;
    };
    // A row breaks one thing at a time: a string for the array, a web callback for the alert
    // callback, a missing argument, a float for the int, the wrong callback again, and a method
    // that does not exist.
    const std::vector<Case> cases = {
        {"showDialog", {"T", alert}},
        {"showDialog", {std::vector<std::string>{"T", "M", "OK"}, web}},
        {"showConsentDialog", {"https://s.example", alert}},
        {"sendEmail", {"body", "subject"}},
        {"loadWebView", {"https://w.example", 0.5f, web}},
        {"closeBrowserView", {alert}},
        {"rateApp", {}},
    };
    for (const Case& c : cases) {
        // Caught by hand rather than with EXPECT_THROW, since the Java class inside the exception
        // has to be checked as well.
        try {
            Instance().CallArgs(c.method, c.args);
            ADD_FAILURE() << c.method << " accepted";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.javaClass(), "java.lang.NoSuchMethodError") << c.method;
        }
    }
    // The calls failed while the method was being looked up, so the plug-in recorded nothing.
    EXPECT_TRUE(plugin->calls().empty());
}

TEST_F(OrvoPluginTest, ScriptedDialogsTakeQueuedAnswersThenTheFirstButton) {
    testsupport::LogCapture log;
    // A dialog takes one queued answer, whether it fits or not. The first gets "No"; the second
    // uses up "Maybe", which is no button, and falls back to "Yes"; the third finds the queue
    // empty and gets "Yes" too.
    plugin->QueueAnswers({"No", "Maybe"});
    auto first = Show({"T", "M", "Yes", "No"});
    auto second = Show({"T", "M", "Yes", "No"});
    auto third = Show({"T", "M", "Yes", "No"});
    Settle();
    EXPECT_EQ(first->taps(), std::vector<std::string>{"No"});
    EXPECT_EQ(second->taps(), std::vector<std::string>{"Yes"}) << "not a button: the first one instead";
    EXPECT_TRUE(log.Contains("scripted answer \"Maybe\" is not a button"));
    EXPECT_EQ(third->taps(), std::vector<std::string>{"Yes"});
    ASSERT_EQ(plugin->answers().size(), 3u);
    EXPECT_TRUE(plugin->answers()[0].scripted);
}

TEST_F(OrvoPluginTest, ConsentDialogsOfferAcceptAndDecline) {
    plugin->QueueAnswers({"Decline"});
    auto consent = std::make_shared<Recorder>();
    auto update = std::make_shared<Recorder>();
    // The caller passes no button titles here; the plug-in supplies Accept and Decline. The one
    // queued answer goes to this dialog, so the update dialog falls back to its first button,
    // Accept.
    Instance().Call<void>("showConsentDialog", "https://terms.example", "https://privacy.example", consent);
    Instance().Call<void>("showConsentUpdateDialog", "https://privacy.example", "Personalised ads: on",
                          update);
    Settle();
    EXPECT_EQ(consent->taps(), std::vector<std::string>{"Decline"});
    EXPECT_EQ(update->taps(), std::vector<std::string>{"Accept"});
    auto answers = plugin->answers();
    ASSERT_EQ(answers.size(), 2u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    for (auto& a : answers) EXPECT_EQ(a.dialog.buttons, (std::vector<std::string>{"Accept", "Decline"}));
    EXPECT_NE(answers[0].dialog.message.find("https://terms.example"), std::string::npos);
    EXPECT_NE(answers[0].dialog.message.find("https://privacy.example"), std::string::npos);
    EXPECT_NE(answers[1].dialog.message.find("Personalised ads: on"), std::string::npos);
}

TEST_F(OrvoPluginTest, DialogWithoutButtonTitlesStillGetsAnAnswer) {
    testsupport::LogCapture log;
    auto cb = Show({"Only a title"});
    auto none = std::make_shared<Recorder>();
    // Null fits the string array parameter, so the plug-in has to cope with no array at all as
    // well as with one that is too short. Both dialogs get a single OK button.
    Instance().Call<void>("showDialog", nullptr, none);
    Settle();
    EXPECT_EQ(cb->taps(), std::vector<std::string>{"OK"});
    EXPECT_EQ(none->taps(), std::vector<std::string>{"OK"});
    EXPECT_TRUE(log.Contains("showDialog got no button titles"));
}

TEST_F(OrvoPluginTest, NativeBoxAnswerMapsToAButtonTitle) {
    struct Case {
        // The box reports the index of the button, counted from 0. With three buttons, 2 is
        // "Later"; -1 and 9 name no button and end up at the last one. An empty optional means no
        // box could be shown, and the first button is then answered by script.
        std::optional<int> hit;
        const char* reported;
        bool scripted;
    };
    const Case cases[] = {
        {0, "Yes", false},   {1, "No", false},
        {2, "Later", false}, {-1, "Later", false},         // closed: the last button
        {9, "Later", false}, {std::nullopt, "Yes", true},  // no box: the script answers
    };
    plugin->SetMode(Plugin::Mode::Native);
    for (const Case& c : cases) {
        // The lambda holds c by reference and may run on the plug-in's thread, so Settle must come
        // before the loop moves on to the next case.
        plugin->SetNativeBox([&](const Plugin::Dialog& d) {
            EXPECT_EQ(d.title, "Quit?");
            return c.hit;
        });
        auto cb = Show({"Quit?", "Progress is saved.", "Yes", "No", "Later"});
        Settle();
        EXPECT_EQ(cb->taps(), std::vector<std::string>{c.reported});
        EXPECT_EQ(plugin->answers().back().scripted, c.scripted);
    }
}

TEST_F(OrvoPluginTest, SendEmailHandsAMailtoLinkToTheSystem) {
    std::vector<std::string> opened;
    plugin->SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The arguments are body, subject, recipient, while the link puts the recipient first and the
    // subject before the body.
    Instance().Call<void>("sendEmail", "Level 3 is hard", "Kestrun feedback", "support@orvo.example");
    Settle();
    EXPECT_EQ(opened,
              std::vector<std::string>{
                  "mailto:support@orvo.example?subject=Kestrun%20feedback&body=Level%203%20is%20hard"});
    EXPECT_EQ(plugin->openedUrls(), opened);
}

TEST_F(OrvoPluginTest, SendEmailRefusesARecipientThatIsNotAPlainAddress) {
    testsupport::LogCapture log;
    int opened = 0;
    // The comma expression counts the call and reports success, so a link that got through would
    // show up both in the counter and in openedUrls.
    plugin->SetUrlOpener([&](const std::string&) { return ++opened, true; });
    for (const char* to : {"a@orvo.example?bcc=b@evil.example", "a@orvo.example\r\nBcc: b@evil.example", ""})
        Instance().Call<void>("sendEmail", "body", "subject", to);
    Settle();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(plugin->openedUrls().empty());
    // The carriage return and line feed appear as \x0D and \x0A in the log, so a recipient cannot
    // start a log line of its own.
    EXPECT_TRUE(
        log.Contains("sendEmail refused the recipient \"a@orvo.example\\x0D\\x0ABcc: b@evil.example\""))
        << "control characters are shown, not written";
}

TEST_F(OrvoPluginTest, ScriptedRunOnlyLogsTheMailtoLink) {
    testsupport::LogCapture log;
    Instance().Call<void>("sendEmail", "b", "s", "support@orvo.example");
    Settle();
    // The link is recorded even though nothing was opened, so a headless test can still check what
    // would have been handed over.
    EXPECT_EQ(plugin->openedUrls(), std::vector<std::string>{"mailto:support@orvo.example?subject=s&body=b"});
    EXPECT_TRUE(log.Contains("not opened in a headless run"));
}

TEST_F(OrvoPluginTest, CallsAfterShutdownRaise) {
    // Fetched while the plug-in still runs, so the exception below comes from showDialog on a
    // handle that was good before.
    JavaObject instance = Instance();
    plugin->Shutdown();
    auto cb = std::make_shared<Recorder>();
    EXPECT_THROW(instance.Call("showDialog", std::vector<std::string>{"T", "M", "OK"}, cb), JavaException);
    EXPECT_TRUE(cb->taps().empty());
}

TEST(OrvoPluginSetupTest, AnswersCanComeFromTheEnvironment) {
    // Set before CreateDefault, so that the plug-in finds it when it is created. The second
    // dialog's first button is Cancel; getting OK proves that the answer came from the variable
    // and not from the fallback, and that the gap between the bars used up no answer.
    ScopedEnv answers(Plugin::answersVariable, "Decline||OK");
    auto rt = DesktopJavaRuntime::CreateDefault();
    auto plugin = rt->orvoPlugin();
    plugin->SetMode(Plugin::Mode::Scripted);
    plugin->SetAnswerDelay(0ms);
    JavaObject instance = JavaClass(*rt, Plugin::className).CallStatic<JavaObject>("getInstance");
    auto consent = std::make_shared<Recorder>();
    auto alert = std::make_shared<Recorder>();
    instance.Call<void>("showConsentDialog", "https://t.example", "https://p.example", consent);
    instance.Call<void>("showDialog", std::vector<std::string>{"T", "M", "Cancel", "OK"}, alert);
    ASSERT_TRUE(plugin->WaitIdle());
    EXPECT_EQ(consent->taps(), std::vector<std::string>{"Decline"});
    EXPECT_EQ(alert->taps(), std::vector<std::string>{"OK"});
}

TEST(OrvoPluginSetupTest, ModeFollowsTheVideoDriverAndTheDisplay) {
    struct Case {
        const char* driver;
        const char* display;
        const char* wayland;
        Plugin::Mode mode;
    };
    // An offscreen or dummy video driver wins over a display, in either letter case. Otherwise an
    // X or a Wayland display selects native boxes, and an empty DISPLAY counts as none.
    const Case cases[] = {
        {"offscreen", ":0", nullptr, Plugin::Mode::Scripted},
        {"DUMMY", ":0", nullptr, Plugin::Mode::Scripted},
        {"x11", ":0", nullptr, Plugin::Mode::Native},
        {nullptr, ":99", nullptr, Plugin::Mode::Native},
        {nullptr, nullptr, "wayland-0", Plugin::Mode::Native},
        {nullptr, nullptr, nullptr, Plugin::Mode::Scripted},
        {nullptr, "", nullptr, Plugin::Mode::Scripted},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the variables return to their former values before the next
        // case sets its own.
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(Plugin::DetectMode(), c.mode)
            << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-");
    }
}

}  // namespace

// The analytics facade over the vendor client: what reaches the local event log, the diagnostic
// lines, the development-build gate and the error hook.
#include "plugin/AnalyticsManager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "support/LogCapture.h"
#include "tests/plugin/HubFixture.h"

using nlohmann::json;
using OrvoPlugin::OrvoPluginConfig;
using OrvoPlugin::PluginManager;

namespace {

using StringMap = std::map<std::string, std::string>;

// Adds a shortcut to the hub's analytics object on top of the shared hub fixture. The tests start
// the hub, act, and then flush or destroy the engine before they check, because the assertions
// read the record files on disk and not the queue in memory.
class AnalyticsManagerTest : public testsupport::HubFixture {
  protected:
    // Goes through the singleton and dereferences it without a check, so it needs a live hub: call
    // it after StartHub and before engine.reset().
    OrvoPlugin::Analytics::AnalyticsManager& Analytics() { return *PluginManager::Instance()->analytics(); }
};

TEST_F(AnalyticsManagerTest, DevelopmentBuildSendsNothingInAnyForm) {
    // SetUp has just switched the development flag off, so the test switches it on again, and does
    // so before StartHub so that the hub lives its whole life as a development build.
    engine::Application::SetDebugBuild(true);
    StartHub();
    // The three calls take the three forms of LogEvent: a name alone, a name with a parameter list
    // and a name with a flag.
    Analytics().LogEvent("Play Button Clicked");
    Analytics().LogEvent("Rate_Us", {"feedback", "Later"});
    Analytics().LogEvent("Promo", true);
    FlushAnalytics();
    EXPECT_TRUE(Events().empty());
    // The gate also holds back the diagnostic line: StartHub has installed the sink, yet nothing
    // arrives in it.
    EXPECT_TRUE(hubLog.empty());
}

TEST_F(AnalyticsManagerTest, ParametersArePairedAndTheDiagnosticLineListsEveryElement) {
    // The two expectations differ on purpose: "sent" is what the record's params must hold, while
    // "line" also shows elements that were not sent.
    struct Case {
        std::string event;
        std::vector<std::string> parameters;
        std::map<std::string, std::string> sent;
        std::string line;
    };
    // Parameters are read as key, value, key, value. In {level, 7, orphan} the first two make a
    // pair and the third has no partner, so params holds level=7 while the line still names
    // orphan. An empty list leaves its separator behind, which is why the line for Bare ends in a
    // comma and a space.
    const std::vector<Case> cases = {
        {"Rate_Us",
         {"feedback", "Later"},
         {{"feedback", "Later"}},
         "Analytics Event : Rate_Us, feedback, Later"},
        {"Level Started",
         {"level", "7", "orphan"},
         {{"level", "7"}},
         "Analytics Event : Level Started, level, 7, orphan"},
        {"Striker Bought",
         {"item", "Striker1_Free", "coins", "0"},
         {{"coins", "0"}, {"item", "Striker1_Free"}},
         "Analytics Event : Striker Bought, item, Striker1_Free, coins, 0"},
        {"Lonely", {"solo"}, {}, "Analytics Event : Lonely, solo"},
        {"Bare", {}, {}, "Analytics Event : Bare, "},
    };
    StartHub();
    for (const Case& c : cases) Analytics().LogEvent(c.event, c.parameters);
    FlushAnalytics();

    auto events = Events();
    // The sizes are asserted, not just expected, because the loop below indexes both lists by case
    // number and would read past the end of a shorter one.
    ASSERT_EQ(events.size(), cases.size());
    ASSERT_EQ(hubLog.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].event);
        EXPECT_EQ(events[i]["event"], cases[i].event);
        // The conversion throws unless params is a JSON object, so an event without pairs must
        // still carry an empty object and not null.
        EXPECT_EQ(events[i]["params"].get<StringMap>(), cases[i].sent);
        EXPECT_EQ(events[i]["timed"], false);
        EXPECT_EQ(hubLog[i], cases[i].line);
    }
}

TEST_F(AnalyticsManagerTest, NameOnlyAndTimedForms) {
    StartHub();
    Analytics().LogEvent("Play Button Clicked");
    // The flag lands in the record's "timed" field and, as True or False, in the diagnostic line.
    // The form with a name alone adds no comma, unlike an empty parameter list.
    Analytics().LogEvent("Promo Video Watched", true);
    Analytics().LogEvent("Promo Video Skipped", false);
    FlushAnalytics();

    auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], "Play Button Clicked");
    EXPECT_TRUE(events[0]["params"].empty());
    EXPECT_EQ(events[1]["timed"], true);
    EXPECT_EQ(events[2]["timed"], false);
    EXPECT_EQ(hubLog, (std::vector<std::string>{"Analytics Event : Play Button Clicked",
                                                "Analytics Event : Promo Video Watched, True",
                                                "Analytics Event : Promo Video Skipped, False"}));
}

TEST_F(AnalyticsManagerTest, RepeatedKeySendsNothingAndTheCallerNeverSeesTheFailure) {
    StartHub();
    // Captures the engine's log, which is separate from hubLog: the failure shows up here, the
    // diagnostic lines there.
    testsupport::LogCapture log;
    // The key "level" comes twice, with 3 and 4. The call gives up on the whole event instead of
    // choosing one value: no record and no diagnostic line, just an error in the log.
    EXPECT_NO_THROW(Analytics().LogEvent("Level Completed", {"level", "3", "level", "4"}));
    Analytics().LogEvent("After", {"ok", "1"});  // later events are unaffected
    FlushAnalytics();

    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "After");
    EXPECT_EQ(hubLog, std::vector<std::string>{"Analytics Event : After, ok, 1"});
    EXPECT_TRUE(log.Contains("parameter key 'level' is repeated"));
    // The failure is an error line like any other, so the vendor hears of it as a report.
    auto reports = ErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0]["message"].get<std::string>().find("'level' is repeated"), std::string::npos);
}

TEST_F(AnalyticsManagerTest, ErrorLinesBecomeErrorReportsAndOtherLevelsDoNot) {
    StartHub();
    // The warning and the plain line come first, so if either became a report it would shift the
    // two error reports checked below.
    engine::Debug::LogWarning("PlayerPrefs: careful");
    engine::Debug::Log("just saying");
    engine::Debug::LogError("PlayerPrefs: cannot save /x/prefs.json: disk full");
    engine::Debug::LogError("Update of 'Board' failed: boom");
    FlushAnalytics();

    auto reports = ErrorReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["error"], "Uncaught Exception");
    EXPECT_EQ(reports[0]["message"], "PlayerPrefs: cannot save /x/prefs.json: disk full");
    EXPECT_EQ(reports[0]["source"], "PlayerPrefs");
    EXPECT_EQ(reports[1]["message"], "Update of 'Board' failed: boom");
    // "Update of 'Board' failed" stands before the colon but is a phrase and not a class name, so
    // the reporter names itself as the source.
    EXPECT_EQ(reports[1]["source"], "AnalyticsManager");
}

TEST(AnalyticsErrorSourceTest, LeadingClassNameOrTheReporter) {
    using OrvoPlugin::Analytics::AnalyticsManager;
    // A source is taken when a class name, with or without a namespace, stands before a colon and
    // a space. "12" starts with a digit, "Name:no space" lacks the space and "Trailing:::" has a
    // colon too many, so these fall back to the reporter.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PlayerPrefs: cannot save", "PlayerPrefs"},
        {"game::LevelLoader: no record", "game::LevelLoader"},
        {"Routine failed: x", "AnalyticsManager"},  // a phrase, not a name
        {"12: x", "AnalyticsManager"},
        {"Name:no space", "AnalyticsManager"},
        {"Trailing::: x", "AnalyticsManager"},
        {": x", "AnalyticsManager"},
        {"", "AnalyticsManager"},
    };
    for (const auto& [message, source] : cases)
        EXPECT_EQ(AnalyticsManager::ErrorSource(message), source) << message;
}

TEST_F(AnalyticsManagerTest, AnEmptyKeyLeavesTheSdkUnstartedWithoutErrorHook) {
    // The setting is kept outside the engine, so destroying the engine does not undo it. The
    // fixture's TearDown does that with ResetToDefaults, which keeps it from reaching the next
    // test.
    OrvoPluginConfig::ApplySettings(R"({"ANALYTICS_KEY_IOS": ""})", "test");
    StartHub();
    engine::Debug::LogError("PlayerPrefs: cannot save");
    Analytics().LogEvent("Shop Opened");  // still handed to the SDK, which keeps it
    FlushAnalytics();
    EXPECT_TRUE(ErrorReports().empty());
    ASSERT_EQ(Events().size(), 1u);
}

TEST_F(AnalyticsManagerTest, EventsSurviveACollectorThatIsDown) {
    // A loopback port that nobody listens on.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address carries port 0, which lets the system pick a free port. getsockname reads
    // the number back, and closing the socket leaves that port without a listener.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/collect";
    // Stops the test here if the one setting is not accepted, since the checks below mean nothing
    // without this URL.
    ASSERT_EQ(OrvoPluginConfig::ApplySettings(json{{"ANALYTICS_COLLECTOR_URL", url}}.dump(), "test"), 1);

    StartHub();
    Analytics().LogEvent("App Opened");
    engine.reset();  // quitting writes everything out

    // The event is in two files: events.jsonl logs it locally, and outbox.jsonl keeps it because
    // it could not be delivered. Both are read after the engine is gone, which works because the
    // folder belongs to the fixture.
    ASSERT_EQ(Events().size(), 1u);
    auto waiting = Records("outbox.jsonl");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0]["event"], "App Opened");
}

TEST_F(AnalyticsManagerTest, QuittingWritesQueuedEvents) {
    StartHub();
    Analytics().LogEvent("Next Pressed", {"level", "2"});
    // There is no flush before this, so destroying the engine has to write the queue by itself.
    // FlushAnalytics could not be called afterwards, as it needs the live hub.
    engine.reset();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0]["params"]["level"], "2");
}

}  // namespace

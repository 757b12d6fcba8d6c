// The player record across launches (first, second, after an update, twice in one run, a stored
// time that no longer parses) and the player data form.
#include "plugin/PlayerInfo.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/input/Screen.h"
#include "engine/platform/SystemInfo.h"
#include "game/Product.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using engine::PlayerPrefs;
using OrvoPlugin::PlayerInfo;

namespace {

// Times in UTC so the stored texts can be written down.
class PlayerInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tz member has already put UTC into the environment, since members are built before
        // SetUp. The C library has to be told to read it again.
        tzset();
        engine::Application::SetProduct(game::KestrunProduct());
    }
    void TearDown() override {
        // The engine goes before the store is closed, the same order as in Launch.
        engine.reset();
        PlayerPrefs::Close();
        engine::Application::SetVersion("");
        // A test may have switched the C library to another zone. Its own ScopedEnv is gone by now
        // and TZ is back at UTC, which this call makes the library take up.
        tzset();
    }
    /// One app start: the store read back from its file, a new engine, the running version and the clock.
    PlayerInfo* Launch(const std::string& version, std::time_t at) {
        // Closing and reopening the store means that only what reached the file carries over to
        // the next launch. A record returned by an earlier Launch is not used after this point;
        // tests copy what they need first.
        engine.reset();
        PlayerPrefs::Close();
        PlayerPrefs::Open(dir.file("prefs.json"));
        engine = std::make_unique<engine::Engine>();
        engine::Application::SetVersion(version);
        // Version and clock must be in place before GetPlayerInfo, which builds the record from
        // them. The time is captured by value because the clock is called after this statement is
        // over.
        PlayerInfo::SetClock([at] { return PlayerInfo::Clock::from_time_t(at); });
        return PlayerInfo::GetPlayerInfo();
    }
    /// A key as saved on disk.
    std::string Saved(const std::string& key) const {
        // Reads the file and not PlayerPrefs, so a value that was set but not saved shows up as a
        // failure. An absent key gives "<missing>", which appears in the failure message in place
        // of an exception.
        std::ifstream in(dir.file("prefs.json"));
        nlohmann::json doc = nlohmann::json::parse(in);
        return doc.contains(key) ? doc[key].get<std::string>() : "<missing>";
    }
    // Whole seconds, the precision of the stored text, so that records and parsed texts can be
    // compared for equality.
    static PlayerInfo::DateTime At(std::time_t t) {
        return std::chrono::floor<std::chrono::seconds>(PlayerInfo::Clock::from_time_t(t));
    }

    testsupport::ScopedEnv tz{"TZ", "UTC"};
    testsupport::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    const std::time_t t1 = 1773480413;  // 2026-03-14 09:26:53 UTC
    // One day and one hour after t1, which is 2026-03-15 10:26:53. Members are initialised in the
    // order of declaration, so t1 must stay above t2, and t2 above t3.
    const std::time_t t2 = t1 + 86400 + 3600;
    const std::time_t t3 = t2 + 60;
};

TEST_F(PlayerInfoTest, FirstLaunchWritesEveryKeyWithThisLaunch) {
    PlayerInfo* p = Launch("1.0.0", t1);
    // The fixed 4 and the [89ab] are the version and variant digits of a random UUID. regex_match
    // demands that the whole text fits, not just a part.
    EXPECT_TRUE(std::regex_match(
        p->userID, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << p->userID;
    EXPECT_EQ(p->bundleIdentifier, "io.kestrun.game");
    // With no earlier launch to refer to, the "last" keys take the values of this one.
    for (const char* key : {"firstLaunchTime", "lastLaunchTime", "currentLaunchTime"})
        EXPECT_EQ(Saved(key), "2026-03-14 09:26:53") << key;
    for (const char* key : {"firstLaunchVersion", "lastLaunchVersion", "currentLaunchVersion"})
        EXPECT_EQ(Saved(key), "1.0.0") << key;
    EXPECT_EQ(Saved("userID"), p->userID);
    for (auto t : {p->firstLaunchTime, p->lastLaunchTime, p->currentLaunchTime}) EXPECT_EQ(t, At(t1));
}

TEST_F(PlayerInfoTest, LaterLaunchesKeepTheFirstAndShiftThePreviousAcrossAnUpdate) {
    std::string id = Launch("1.0.0", t1)->userID;

    PlayerInfo* second = Launch("1.1.0", t2);  // an update between the launches
    EXPECT_EQ(second->userID, id);
    EXPECT_EQ(Saved("userID"), id);
    EXPECT_EQ(Saved("firstLaunchTime"), "2026-03-14 09:26:53");
    EXPECT_EQ(Saved("firstLaunchVersion"), "1.0.0");
    // The saved "last" values are the "current" ones of the launch before: t1 and 1.0.0 move over,
    // then t2 and 1.1.0 become current.
    EXPECT_EQ(Saved("lastLaunchTime"), "2026-03-14 09:26:53");
    EXPECT_EQ(Saved("lastLaunchVersion"), "1.0.0");
    EXPECT_EQ(Saved("currentLaunchTime"), "2026-03-15 10:26:53");
    EXPECT_EQ(Saved("currentLaunchVersion"), "1.1.0");
    EXPECT_EQ(second->firstLaunchTime, At(t1));
    EXPECT_EQ(second->lastLaunchTime, At(t1));
    EXPECT_EQ(second->currentLaunchVersion, "1.1.0");
    EXPECT_EQ(second->lastLaunchVersion, "1.0.0");

    PlayerInfo* third = Launch("1.1.0", t3);
    EXPECT_EQ(Saved("firstLaunchTime"), "2026-03-14 09:26:53");
    // Before this launch the store held t1 as last and t2 as current. The launch saves t2 as last
    // and t3 as current, while the field keeps the t1 it read first, so it is one launch behind
    // the saved key.
    EXPECT_EQ(Saved("lastLaunchTime"), "2026-03-15 10:26:53");
    EXPECT_EQ(Saved("lastLaunchVersion"), "1.1.0");
    EXPECT_EQ(Saved("currentLaunchTime"), "2026-03-15 10:27:53");
    // The field is what "lastLaunchTime" held when the record was built.
    EXPECT_EQ(third->lastLaunchTime, At(t1));
}

TEST_F(PlayerInfoTest, TwoCallsInOneRunBuildTheRecordOnce) {
    PlayerInfo* first = Launch("1.0.0", t1);
    // A marker that a second build would overwrite. The clock is moved to t2 as well, so a rebuilt
    // record would also show in currentLaunchTime.
    PlayerPrefs::SetString("currentLaunchTime", "untouched");
    PlayerInfo::SetClock([this] { return PlayerInfo::Clock::from_time_t(t2); });
    EXPECT_EQ(PlayerInfo::GetPlayerInfo(), first);
    EXPECT_EQ(PlayerPrefs::GetString("currentLaunchTime"), "untouched");
    EXPECT_EQ(first->currentLaunchTime, At(t1));
}

TEST_F(PlayerInfoTest, AStoredTimeThatNoLongerParsesCountsAsMissing) {
    // Each text breaks one rule: field order, a day that does not exist, the separator, presence,
    // the hour range (24 is out) and missing seconds.
    for (const std::string bad : {"14/03/2026 09:26:53", "2026-02-30 10:00:00", "2026-03-14T09:26:53", "",
                                  "2026-03-14 24:00:00", "2026-03-14 09:26"}) {
        SCOPED_TRACE(bad);
        // From the second row on, the store still holds the launches of the row before. Launching
        // at t1 makes "currentLaunchTime" t1 again, which the launch at t2 then moves to
        // "lastLaunchTime", so the expected texts hold for each row.
        Launch("1.0.0", t1);
        PlayerPrefs::SetString("firstLaunchTime", bad);
        // Launch reads the store back from its file, so the spoiled text has to be there first.
        PlayerPrefs::Save();
        testsupport::LogCapture log;
        PlayerInfo* p = Launch("1.0.0", t2);
        ASSERT_NE(p, nullptr);
        // The unreadable first time is replaced by the time of the running launch, t2, both in the
        // record and on disk.
        EXPECT_EQ(p->firstLaunchTime, At(t2));
        EXPECT_EQ(Saved("firstLaunchTime"), "2026-03-15 10:26:53");
        EXPECT_EQ(Saved("lastLaunchTime"), "2026-03-14 09:26:53");  // the others are read as usual
        EXPECT_TRUE(log.Contains("is not a time of the form"));
    }
}

TEST_F(PlayerInfoTest, DateTimeTextParsesBack) {
    for (std::time_t t : {t1, t2, std::time_t(0), std::time_t(951782400) /* 2000-02-29 */}) {
        std::string text = PlayerInfo::FormatDateTime(At(t));
        auto back = PlayerInfo::ParseDateTime(text);
        // Stops the test before an empty result is dereferenced.
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, At(t)) << text;
    }
    EXPECT_EQ(PlayerInfo::FormatDateTime(At(951782400)), "2000-02-29 00:00:00");
    // In a zone with summer time, too.
    testsupport::ScopedEnv paris("TZ", "Europe/Paris");
    // Changing TZ is not enough; the C library must reread it. On 14 March Paris is still one hour
    // ahead of UTC, so 09:26:53 becomes 10:26:53.
    tzset();
    EXPECT_EQ(PlayerInfo::FormatDateTime(At(t1)), "2026-03-14 10:26:53");
    // In July Paris is two hours ahead, so noon there is 10:00 UTC, which is 1782900000. Parsing
    // with the winter offset would miss by an hour.
    EXPECT_EQ(PlayerInfo::ParseDateTime("2026-07-01 12:00:00"), At(1782900000));
}

TEST_F(PlayerInfoTest, PlayerDataFormHasTheDeviceFactsInOrder) {
    testsupport::TempDir machine;
    // The file ends with a line break, but the identifier expected further down is computed
    // without it, so reading must drop it.
    std::ofstream(machine.file("machine-id")) << "0123456789abcdef0123456789abcdef\n";
    engine::SystemInfo::SetMachineIdPath(machine.file("machine-id"));
    PlayerInfo* p = Launch("2.3.4", t1);
    struct Case {
        int width, height;
        const char* orientation;
    };
    // The orientation follows from the size: 540 by 960 is taller than wide, 1280 by 720 wider
    // than tall. Both rows use the same record, so the screen has to be read on each GetPlayerData
    // call.
    for (const Case& c : std::vector<Case>{{540, 960, "Portrait"}, {1280, 720, "LandscapeLeft"}}) {
        engine::Screen::SetSize(c.width, c.height);
        engine::WebForm form = p->GetPlayerData();
        std::vector<std::string> names;
        for (auto& f : form.fields()) names.push_back(f.first);
        // Comparing whole lists fixes the order of the fields and also fails on an extra or
        // missing one.
        EXPECT_EQ(names, (std::vector<std::string>{"userID", "bundleIdentifier", "appVersion", "localization",
                                                   "deviceModel", "deviceUniqueIdentifier", "operatingSystem",
                                                   "orientation", "screenWidthInPixels",
                                                   "screenHeightInPixels", "os"}));
        EXPECT_EQ(*form.Find("userID"), p->userID);
        EXPECT_EQ(*form.Find("bundleIdentifier"), "io.kestrun.game");
        EXPECT_EQ(*form.Find("appVersion"), "2.3.4");
        EXPECT_EQ(*form.Find("localization"), engine::Application::systemLanguage());
        EXPECT_EQ(*form.Find("deviceUniqueIdentifier"),
                  engine::SystemInfo::AppSpecificId("0123456789abcdef0123456789abcdef", "io.kestrun.game"));
        // The raw machine id must not leave the device. Form encoding keeps letters and digits as
        // they are, so a plain search would find it.
        EXPECT_EQ(form.Encode().find("0123456789abcdef0123456789abcdef"), std::string::npos);
        EXPECT_FALSE(form.Find("operatingSystem")->empty());
        EXPECT_EQ(*form.Find("orientation"), c.orientation);
        EXPECT_EQ(*form.Find("screenWidthInPixels"), std::to_string(c.width));
        EXPECT_EQ(*form.Find("screenHeightInPixels"), std::to_string(c.height));
        EXPECT_EQ(*form.Find("os"), "android");
    }
    // The path is process-wide and the directory behind it is deleted with this test, so later
    // tests must not keep it.
    engine::SystemInfo::SetMachineIdPath("");
}

}  // namespace

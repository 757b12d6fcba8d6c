// Configuration: compiled defaults, settings files over them, and keys kept out of the log.
#include "plugin/OrvoPluginConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "game/Product.h"
#include "sdk/analytics/AnalyticsClient.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using OrvoPlugin::OrvoPluginConfig;

namespace {

std::string Host(const std::string& url) {
    size_t start = url.find("://") + 3;
    return url.substr(start, url.find('/', start) - start);
}

class OrvoPluginConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The settings are static and outlive a test, so both ends of a test reset them. The
        // product is set first because the reset builds the store page address from its
        // identifier.
        engine::Application::SetProduct(game::KestrunProduct());
        OrvoPluginConfig::ResetToDefaults();
    }
    void TearDown() override {
        // A test may have installed another product or loaded settings; undoing both here keeps
        // them from the tests of other fixtures in the same process.
        engine::Application::SetProduct(game::KestrunProduct());
        OrvoPluginConfig::ResetToDefaults();
    }
    // Puts the text into settings.json in the test's own directory and returns the path. The
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before a caller loads it. A second call in the same test replaces the first text.
    std::string Write(const std::string& text) {
        std::string path = dir.file("settings.json");
        std::ofstream(path) << text;
        return path;
    }
    testsupport::TempDir dir;
};

TEST_F(OrvoPluginConfigTest, Defaults) {
    // Only the form is checked and the failure message is a fixed text, so a failing run does not
    // print the key.
    for (const std::string& key :
         {OrvoPluginConfig::ANALYTICS_KEY_ANDROID(), OrvoPluginConfig::ANALYTICS_KEY_IOS()})
        EXPECT_TRUE(sdk::analytics::AnalyticsClient::IsValidKey(key)) << "analytics key of the wrong form";

    // The url member is a reference to the text behind the accessor. That holds here because no
    // reset or load runs inside the loop.
    struct Address {
        const std::string& url;
        std::string path;
    };
    // The table fixes the end of each address only, so a default may move to another host without
    // a change here.
    for (const Address& a : std::vector<Address>{
             {OrvoPluginConfig::XML_URL(), "/xmlForThumbs/Kestrun_Android.xml"},
             {OrvoPluginConfig::VERSION_URL(), "/versionInfo/Kestrun_Android.txt"},
             {OrvoPluginConfig::VIDEO_XML_URL(), "/xmlForThumbs/Kestrun_AndroidVideo.xml"},
             {OrvoPluginConfig::PRIVACY_POLICY_URL(), "/privacypolicy.php"},
             {OrvoPluginConfig::TERMS_OF_SERVICE_URL(), "/terms_of_service.php"},
             {OrvoPluginConfig::FEEDBACK_URL(), "/pp_feedback.php"},
         }) {
        SCOPED_TRACE(a.url);
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a test for the prefix.
        EXPECT_EQ(a.url.rfind("https://", 0), 0u);
        // Stops the test before the subtraction below: with a URL shorter than the path, the
        // unsigned difference would wrap and substr would throw.
        ASSERT_GE(a.url.size(), a.path.size());
        EXPECT_EQ(a.url.substr(a.url.size() - a.path.size()), a.path);
    }
    EXPECT_EQ(OrvoPluginConfig::SERVER_URL().rfind("https://", 0), 0u);
    EXPECT_EQ(Host(OrvoPluginConfig::SERVER_URL()), OrvoPluginConfig::SERVER_URL().substr(8)) << "no path";
    EXPECT_EQ(Host(OrvoPluginConfig::FEEDBACK_URL()), Host(OrvoPluginConfig::SERVER_URL()));
    EXPECT_NE(OrvoPluginConfig::APP_STORE_URL().find("io.kestrun.game"), std::string::npos);
    EXPECT_NE(OrvoPluginConfig::FEEDBACK_MAIL().find('@'), std::string::npos);
    EXPECT_EQ(OrvoPluginConfig::REFERRER_NAME(), "Quillo_Harbor");
    EXPECT_EQ(OrvoPluginConfig::LOCALIZATION_FILE(), "localization");
    EXPECT_EQ(OrvoPluginConfig::ANALYTICS_COLLECTOR_URL(), "");
}

// The store page names the package of the app that starts, read at every reset, not the first.
TEST_F(OrvoPluginConfigTest, TheStorePageFollowsTheProductOfEachStart) {
    engine::ProductInfo other;
    other.identifier = "org.example.other";
    engine::Application::SetProduct(other);
    OrvoPluginConfig::ResetToDefaults();
    EXPECT_EQ(OrvoPluginConfig::APP_STORE_URL(),
              "https://play.google.com/store/apps/details?id=org.example.other");
}

TEST_F(OrvoPluginConfigTest, ASettingsFileOverridesByConstantNameAndAnEngineStartRestoresDefaults) {
    // Has to be a copy. A reference would follow the setting through the load and the restore, and
    // the last check would compare the text with itself.
    std::string xmlDefault = OrvoPluginConfig::XML_URL();
    testsupport::LogCapture log;
    int applied = OrvoPluginConfig::LoadSettings(Write(R"({
        "ANALYTICS_KEY_ANDROID": "ANDROIDKEY0000000002",
        "XML_URL": "http://127.0.0.1:8080/xmlForThumbs/Kestrun_Android.xml",
        "FEEDBACK_MAIL": "help@kestrun.example",
        "ANALYTICS_COLLECTOR_URL": "https://collector.kestrun.example/v1"
    })"),
                                                 true);
    // The result counts the settings that were applied: four names, four accepted values. Plain
    // http with a port is accepted too, although the default addresses checked above use https.
    EXPECT_EQ(applied, 4);
    EXPECT_EQ(OrvoPluginConfig::ANALYTICS_KEY_ANDROID(), "ANDROIDKEY0000000002");
    EXPECT_EQ(OrvoPluginConfig::XML_URL(), "http://127.0.0.1:8080/xmlForThumbs/Kestrun_Android.xml");
    EXPECT_EQ(OrvoPluginConfig::FEEDBACK_MAIL(), "help@kestrun.example");
    EXPECT_EQ(OrvoPluginConfig::ANALYTICS_COLLECTOR_URL(), "https://collector.kestrun.example/v1");
    // The names are logged in alphabetical order, not in file order: ANALYTICS_KEY_ANDROID comes
    // first in the file but second here.
    EXPECT_TRUE(log.Contains("sets ANALYTICS_COLLECTOR_URL, ANALYTICS_KEY_ANDROID, FEEDBACK_MAIL, XML_URL"));

    { engine::Engine fresh; }
    // The engine above is built and destroyed at once, and the test makes no reset call of its
    // own, so the default can only have come back through the engine.
    EXPECT_EQ(OrvoPluginConfig::XML_URL(), xmlDefault);
}

TEST_F(OrvoPluginConfigTest, BadValuesKeepTheirDefaultWithAWarning) {
    // The accessor is stored, not its value, because each row reads the setting both before and
    // after the attempt.
    struct Case {
        std::string json;
        std::function<const std::string&()> read;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {R"({"XML_URL": "ftp://promo.example/feed.xml"})", OrvoPluginConfig::XML_URL, "not an http or https"},
        {R"({"SERVER_URL": "https://"})", OrvoPluginConfig::SERVER_URL, "not an http or https"},
        {R"({"VERSION_URL": ""})", OrvoPluginConfig::VERSION_URL, "not an http or https"},
        {R"({"FEEDBACK_MAIL": "nobody"})", OrvoPluginConfig::FEEDBACK_MAIL, "not an e-mail"},
        {R"({"ANALYTICS_KEY_IOS": "tooshort"})", OrvoPluginConfig::ANALYTICS_KEY_IOS, "not 20 upper-case"},
        {R"({"ANALYTICS_KEY_IOS": 12345})", OrvoPluginConfig::ANALYTICS_KEY_IOS, "must be a text"},
        {R"({"REFERRER_NAME": "Someone"})", OrvoPluginConfig::REFERRER_NAME, "is fixed"},
        {R"({"ANALYTICS_COLLECTOR_URL": "collector"})", OrvoPluginConfig::ANALYTICS_COLLECTOR_URL,
         "not an http or https"},
        {R"({"WEB_TIMEOUT": 0})", OrvoPluginConfig::WEB_TIMEOUT, "from 1 to 3600"},
        {R"({"WEB_CONNECT_TIMEOUT": "2.5"})", OrvoPluginConfig::WEB_CONNECT_TIMEOUT, "from 1 to 3600"},
        {R"({"WEB_MAX_BODY_BYTES": 12})", OrvoPluginConfig::WEB_MAX_BODY_BYTES, "from 1024"},
        {R"({"WEB_MAX_REDIRECTS": "-1"})", OrvoPluginConfig::WEB_MAX_REDIRECTS, "from 0 to 20"},
        {R"({"OFFLINE": "yes"})", OrvoPluginConfig::OFFLINE, "not true or false"},
        {R"({"OFFLINE": 1})", OrvoPluginConfig::OFFLINE, "must be a text"},
        {R"({"PROBE_URL_2": "file:///etc/passwd"})", OrvoPluginConfig::PROBE_URL_2, "not an http or https"},
        {R"({"GOOGLE_PLAY_HOST": ""})", OrvoPluginConfig::GOOGLE_PLAY_HOST, "not a host name"},
        {R"({"ITUNES_HOST": "https://itunes.apple.com"})", OrvoPluginConfig::ITUNES_HOST, "not a host name"},
        {R"({"AMAZON_STORE_HOST": "amazon..com"})", OrvoPluginConfig::AMAZON_STORE_HOST, "not a host name"},
        {R"({"PROMO_HOST_LABEL": "promo.orvo"})", OrvoPluginConfig::PROMO_HOST_LABEL, "not one label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string before = c.read();
        // A new capture for each row, so that the messages counted below belong to this row alone.
        testsupport::LogCapture log;
        EXPECT_EQ(OrvoPluginConfig::ApplySettings(c.json, "test"), 0);
        EXPECT_EQ(c.read(), before);
        EXPECT_TRUE(log.Contains(c.warning));
        // Compares the whole list: exactly one message, and it is a warning. A second message of
        // another level would fail the row.
        EXPECT_EQ(log.levels, std::vector<engine::LogLevel>{engine::LogLevel::Warning});
    }
}

TEST_F(OrvoPluginConfigTest, UnknownNamesAreWarnedAboutAndTheRestApplies) {
    testsupport::LogCapture log;
    // XML_URLS is one letter away from a real name and is not matched to it. It adds nothing to
    // the count, so the result is 1 for SERVER_URL.
    EXPECT_EQ(OrvoPluginConfig::ApplySettings(
                  R"({"XML_URLS": "https://a.example/x", "SERVER_URL": "https://b.example"})", "test"),
              1);
    EXPECT_TRUE(log.Contains("unknown setting 'XML_URLS'"));
    EXPECT_EQ(OrvoPluginConfig::SERVER_URL(), "https://b.example");
}

TEST_F(OrvoPluginConfigTest, ABrokenOrMissingFileChangesNothing) {
    std::string serverDefault = OrvoPluginConfig::SERVER_URL();
    struct Case {
        std::string text;
        std::string warning;
    };
    // Several rows carry a valid SERVER_URL, so an unchanged default shows that nothing is applied
    // from a file that fails as a whole. 41e307 is 4.1e308, above the largest double of about
    // 1.8e308. That row is also an array, yet it gets the number warning, so the number fails
    // before the check for an object.
    for (const Case& c : std::vector<Case>{
             {R"({"SERVER_URL": "https://b.example", )", "not valid JSON"},
             {R"(["SERVER_URL", "https://b.example"])", "must hold a JSON object"},
             {"", "not valid JSON"},
             // Numbers beyond the double range used to escape as an exception and abort the game.
             {R"({"SERVER_URL": "https://b.example", "ADS_FILL": 1e999})", "cannot be read"},
             {"[41e307]", "cannot be read"},
             {R"({"ADS_LOAD_DELAY": -1e400})", "cannot be read"},
             {"{\"SERVER_URL\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
              "nested deeper"},
         }) {
        SCOPED_TRACE(c.text);
        testsupport::LogCapture log;
        // False marks the file as optional, which excuses only its absence: a file that exists but
        // is broken still brings a warning.
        EXPECT_EQ(OrvoPluginConfig::LoadSettings(Write(c.text), false), 0);
        EXPECT_EQ(OrvoPluginConfig::SERVER_URL(), serverDefault);
        EXPECT_TRUE(log.Contains(c.warning));
    }

    testsupport::LogCapture log;
    EXPECT_EQ(OrvoPluginConfig::LoadSettings(dir.file("absent.json"), false), 0);
    // This check has to precede the next load, because the same capture goes on collecting and
    // that load does warn.
    EXPECT_TRUE(std::find(log.levels.begin(), log.levels.end(), engine::LogLevel::Warning) ==
                log.levels.end())
        << "the default settings file is optional";
    EXPECT_EQ(OrvoPluginConfig::LoadSettings(dir.file("absent.json"), true), 0);
    EXPECT_TRUE(log.Contains("cannot read"));
}

TEST_F(OrvoPluginConfigTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const std::string serverDefault = OrvoPluginConfig::SERVER_URL();
    const std::string fifo = dir.file("fifo.json");
    // An ASSERT, because without the FIFO the path would simply be absent. That gives "cannot
    // read" as well, and the row would pass without testing anything.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The padding alone is as long as the limit, so the text around it takes the file over. The
    // JSON is valid, which leaves size as the only ground for refusal.
    std::string huge = R"({"SERVER_URL": "https://b.example", "pad": ")" +
                       std::string(OrvoPluginConfig::kMaxSettingsBytes, ' ') + "\"}";
    for (const std::string& path : {fifo, std::string("/dev/zero"), Write(huge), dir.str()}) {
        SCOPED_TRACE(path);
        testsupport::LogCapture log;
        // A FIFO without a writer used to block here for ever, /dev/zero to exhaust memory.
        EXPECT_EQ(OrvoPluginConfig::LoadSettings(path, true), 0);
        EXPECT_EQ(OrvoPluginConfig::SERVER_URL(), serverDefault);
        EXPECT_TRUE(log.Contains("cannot read"));
    }
}

TEST_F(OrvoPluginConfigTest, NoKeyEverReachesTheLog) {
    const std::string good = "GOODKEY0000000000001", bad = "badkey-not-upper-case",
                      cut = "CUTKEY00000000000003";
    testsupport::LogCapture log;
    // Three ways for a key to slip into a message: an accepted value, a value refused for its
    // form, and a good key under a misspelled name, where the warning must name the setting
    // without its value.
    OrvoPluginConfig::ApplySettings("{\"ANALYTICS_KEY_ANDROID\": \"" + good +
                                        "\", \"ANALYTICS_KEY_IOS\": \"" + bad +
                                        "\", \"ANALYTICS_KEY_ANDRID\": \"" + good + "\"}",
                                    "test");
    // The text stops before the closing quote, so a parser message that quotes the last thing it
    // read would contain the key.
    OrvoPluginConfig::ApplySettings("{\"ANALYTICS_KEY_IOS\": \"" + cut, "test");  // broken right after a key
    // With an empty log the loop below would check nothing and the test would pass.
    ASSERT_FALSE(log.lines.empty());
    for (const std::string& line : log.lines) {
        SCOPED_TRACE(line);
        for (const std::string& key : {good, bad, cut}) EXPECT_EQ(line.find(key), std::string::npos);
        // Looks for the start of the key alone, which also catches a message that shortens it.
        EXPECT_EQ(line.find("GOODKEY"), std::string::npos);
    }
    // The good key was really in use, so its absence from the log does not come from a refusal;
    // the broken second text left it in place.
    EXPECT_EQ(OrvoPluginConfig::ANALYTICS_KEY_ANDROID(), good);
}

}  // namespace

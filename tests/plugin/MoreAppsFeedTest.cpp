// The more-apps feed: version check, purge, cache, corner rotation and the bottom walk, against a
// promotion server on the loopback, plus hostile feeds.
#include "plugin/moreapps/MoreAppsThumb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <thread>

#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/platform/SystemInfo.h"
#include "plugin/HubFixture.h"
#include "support/LogCapture.h"
#include "support/LocalServer.h"
#include "tools/promo-server/PromoServer.h"

using engine::PlayerPrefs;
using OrvoPlugin::MoreApps::MoreAppsThumb;
using OrvoPlugin::MoreApps::XmlContent;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

// Every file under root, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
    // The iterator throws when root does not exist, so a test that may run before the folder is
    // made checks fs::exists first. The set puts the names in a fixed order whatever order the
    // directory is read in, so a result compares directly with an expected set.
    std::set<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

// The weights 3, 1 and 2 stand out of order on purpose of the checks: they show that entries stay
// in document order, and they add up to the six rotation slots the first-start test expects. The
// server puts its own address in place of {{SERVER}} when it answers.
const char* kFeed = R"(<?xml version="1.0"?>
<LOAD>
  <Img priority="3" scale="0.2" Align="topright" Imagelink="{{SERVER}}/thumbs/a.png" ImageClicklink="{{SERVER}}/pages/a.html"/>
  <Img priority="1" scale="0.25" Align="topleft" Imagelink="{{SERVER}}/thumbs/b.png" ImageClicklink="{{SERVER}}/pages/b.html"/>
  <Img priority="2" scale="0.3" Align="bottomleft" Imagelink="{{SERVER}}/thumbs/c.png" ImageClicklink="{{SERVER}}/pages/c.html"/>
  <Icon>
    <Bottom Imagelink="{{SERVER}}/thumbs/i1.png" ImageClicklink="market://details?id=one"/>
    <Bottom Imagelink="{{SERVER}}/thumbs/i2.png" ImageClicklink="market://details?id=two"/>
  </Icon>
</LOAD>)";

// Each test plays the device and the server at once: dir (from the base) holds the preferences and
// the MoreApps cache and survives every Start(), while content is what the server hands out.
// SetVersion() and SetFeed() change the served files, and the next Start() shows how the hub
// reacts to the difference between the two sides.
class MoreAppsFeedTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        // With engine null, the first Start() skips its restart branch, and a test can still
        // change preferences or served files before a hub exists.
        engine.reset();
        PlayerPrefs::Close();
        // The preferences live in a named file under dir, the same one Start() reopens, so a
        // stored version carries over from one start to the next.
        PlayerPrefs::Open(dir.file("prefs.json"));
        SetVersion("1");
        SetFeed(kFeed);
        // Each picture holds just its own name as text, not image data. A cached file therefore
        // tells which picture it came from: i2.png must read "i2".
        for (const char* name : {"a", "b", "c", "i1", "i2"})
            WriteText(content.path() / "thumbs" / (name + std::string(".png")), name);
        server = std::make_unique<promo::PromoServer>(testsupport::PlainServerOptions(content, out));
        std::string why;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server->Start(&why)) << why;
    }
    // The engine goes first, while the preferences are still open, in the same order as a restart
    // in Start().
    void TearDown() override {
        engine.reset();
        PlayerPrefs::Close();
        HubFixture::TearDown();
    }

    void SetVersion(const std::string& text) {
        WriteText(content.path() / "versionInfo/Kestrun_Android.txt", text);
    }
    void SetFeed(const std::string& text) {
        WriteText(content.path() / "xmlForThumbs/Kestrun_Android.xml", text);
    }

    /// One app start against the server (or a closed port when offline): a new engine and hub;
    /// returns once the start-up sequence has ended.
    MoreAppsThumb* Start(bool offline = false) {
        // A restart: the old engine is destroyed, then the preferences are closed and read back
        // from the file, so only what was saved reaches the new hub. Any MoreAppsThumb pointer
        // from an earlier Start() is dangling after this.
        if (engine) {
            engine.reset();
            PlayerPrefs::Close();
            PlayerPrefs::Open(dir.file("prefs.json"));
        }
        engine = std::make_unique<engine::Engine>();
        engine->RegisterScene("HomeScene",
                              [](engine::Scene& s) { OrvoPlugin::PluginManager::CreateHubObject(s); });
        // The network is reported as reachable even for an offline start. Offline here means that
        // the connection to a closed port fails, so the error path of the request is run rather
        // than a check made before it.
        engine::SystemInfo::ForceInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        std::string base = offline ? "http://127.0.0.1:" + std::to_string(ClosedPort()) : server->httpUrl();
        // The addresses have to be set before StartHub(), since the start-up sequence requests the
        // version and perhaps the feed from them.
        OrvoPlugin::OrvoPluginConfig::ApplySettings(R"({"VERSION_URL": ")" + base +
                                                        R"(/versionInfo/Kestrun_Android.txt", "XML_URL": ")" +
                                                        base + R"(/xmlForThumbs/Kestrun_Android.xml"})",
                                                    "test");
        hub = StartHub();
        MoreAppsThumb* thumb = hub->moreAppsThumb();
        // This check is not fatal: if the sequence never ends, the pointer is still returned and
        // the caller's own checks run too.
        EXPECT_TRUE(RunUntil([&] { return thumb->readyToDisplay; }));
        return thumb;
    }
    // Icons are not fetched by the start-up, so a test that needs files in the Thumbs folder has
    // to run this routine itself.
    void WalkBottom(MoreAppsThumb* thumb) { EXPECT_TRUE(RunToEnd(thumb->DownloadSpriteBottom())); }
    // A port nothing listens on: a server started and stopped.
    int ClosedPort() {
        promo::PromoServerOptions options;
        options.contentDir = content.str();
        options.outputDir = out.str();
        options.https = false;
        options.keepAlive = false;
        promo::PromoServer gone(options);
        EXPECT_TRUE(gone.Start());
        // The number is read while the server still runs. Once it has stopped, a connection to
        // that port has nobody to answer it, which gives a quick failure without leaving the
        // machine.
        int port = gone.httpPort();
        gone.Stop();
        return port;
    }
    // Events are flushed first so that those still queued are counted. The count runs over the
    // whole test, not the last start: two online starts give 2.
    int AppOpened() {
        FlushAnalytics();
        int n = 0;
        for (auto& e : Events())
            if (e.value("event", "") == "App Opened") ++n;
        return n;
    }
    fs::path MoreApps() const { return dir.path() / "MoreApps"; }
    fs::path CachedFeed() const { return MoreApps() / "XmlForThumbs/moreApps.xml"; }
    // Gives the weights as parsed, one for each entry in feed order. This is not
    // thumb->priorities, which holds one element for each rotation slot. The local out hides the
    // fixture's folder of the same name.
    std::vector<int> Priorities(MoreAppsThumb* t) const {
        std::vector<int> out;
        for (auto& c : t->xmlContents) out.push_back(c.priority);
        return out;
    }

    // Members are destroyed in reverse order, so both folders outlive the server declared after
    // them, which still uses them until it is gone.
    testsupport::TempDir content, out;
    std::unique_ptr<promo::PromoServer> server;
    // Not owned here: it points into the current engine, and each Start() replaces it.
    OrvoPlugin::PluginManager* hub = nullptr;
};

// Nothing is stored yet, so the version reads as the default "0.0", differs from the served "1"
// and leads to a download. The served version is then the stored one.
TEST_F(MoreAppsFeedTest, FirstStartStoresTheVersionAndCachesTheFeed) {
    testsupport::LogCapture log;
    MoreAppsThumb* thumb = Start();
    EXPECT_TRUE(thumb->versionIncreased);
    EXPECT_TRUE(thumb->xmlReady);
    EXPECT_EQ(PlayerPrefs::GetString("version", "0.0"), "1");
    EXPECT_TRUE(log.Contains("versionInfo = 1 currentVersion = 0.0"));
    EXPECT_TRUE(log.Contains("version not matched - download xml"));
    // The cache holds the server's bytes unchanged; the document is read from it.
    EXPECT_EQ(ReadText(CachedFeed()).find("{{SERVER}}"), std::string::npos);
    EXPECT_NE(ReadText(CachedFeed()).find(server->httpUrl() + "/thumbs/a.png"), std::string::npos);
    EXPECT_EQ(Priorities(thumb), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(thumb->xmlContents[0].align, "topright");
    EXPECT_FLOAT_EQ(thumb->xmlContents[1].scale, 0.25f);
    // A corner entry keeps its click link exactly as the feed gives it, while the bottom walk adds
    // a referrer to its links.
    EXPECT_EQ(thumb->xmlContents[2].buttonClickLink, server->httpUrl() + "/pages/c.html");
    // One slot for each unit of weight: 3 + 1 + 2 = 6.
    EXPECT_EQ(thumb->totalDisplay, 6);
    EXPECT_EQ(AppOpened(), 1);
}

TEST_F(MoreAppsFeedTest, SameVersionReadsTheCacheAndChangedVersionPurgesFolders) {
    MoreAppsThumb* thumb = Start();
    // Fills the Thumbs folder, so that the later purge has something to remove and the start with
    // an unchanged version has something to keep.
    WalkBottom(thumb);
    ASSERT_TRUE(fs::exists(MoreApps() / "Thumbs/i1.png"));
    WriteText(MoreApps() / "loose.txt", "stays");

    // Same version: the server's newer feed is not asked for; the cached one is parsed.
    SetFeed(
        R"(<LOAD><Img priority="5" scale="0.2" Align="topleft" Imagelink="x/y.png" ImageClicklink="z"/></LOAD>)");
    thumb = Start();
    EXPECT_FALSE(thumb->versionIncreased);
    // The server counts over the whole test, so 1 means that the second start made no feed
    // request. After the version change below, the same counter must read 2.
    EXPECT_EQ(server->RequestCount("/xmlForThumbs/Kestrun_Android.xml"), 1);
    EXPECT_EQ(Priorities(thumb), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(fs::exists(MoreApps() / "Thumbs/i1.png"));
    EXPECT_EQ(AppOpened(), 2);

    // New version: both folders go before the feed is fetched again; loose files stay.
    SetVersion("2");
    thumb = Start();
    EXPECT_TRUE(thumb->versionIncreased);
    EXPECT_FALSE(fs::exists(MoreApps() / "Thumbs"));
    EXPECT_TRUE(fs::exists(MoreApps() / "loose.txt"));
    EXPECT_EQ(server->RequestCount("/xmlForThumbs/Kestrun_Android.xml"), 2);
    // The feed replaced before the second start shows up only now, because a changed version is
    // what triggers the download.
    EXPECT_EQ(Priorities(thumb), (std::vector<int>{5}));
    EXPECT_EQ(PlayerPrefs::GetString("version"), "2");
}

// The version is compared as text, byte for byte, with no trimming and no numeric reading. A
// trailing newline in the served file or "1.00" against "1.0" therefore counts as a new version.
TEST_F(MoreAppsFeedTest, VersionsCompareExactly) {
    struct Case {
        const char* stored;
        const char* served;
        bool increased;
    };
    for (const Case& c : {Case{"1.0", "1.0", false}, Case{"1.0", "1.0\n", true}, Case{"1.0", " 1.0", true},
                          Case{"1.0", "1.00", true}}) {
        SCOPED_TRACE(std::string("served '") + c.served + "'");
        // From the second case on, Start() closes and reopens the preferences, so this value
        // reaches the new hub through the file.
        PlayerPrefs::SetString("version", c.stored);
        SetVersion(c.served);
        MoreAppsThumb* thumb = Start();
        EXPECT_EQ(thumb->versionIncreased, c.increased);
        // The served text is stored untouched, newline and spaces included. If it were trimmed
        // first, the next comparison with the same file would differ again and every start would
        // download.
        EXPECT_EQ(PlayerPrefs::GetString("version"), c.served);
    }
}

TEST_F(MoreAppsFeedTest, OfflineUsesTheCacheOrShowsNothing) {
    {
        // The block ends the use of this thumb and of the log capture before the next Start()
        // destroys the engine they belong to.
        testsupport::LogCapture log;
        MoreAppsThumb* thumb = Start(/*offline=*/true);
        EXPECT_TRUE(log.Contains("Error"));
        EXPECT_FALSE(thumb->xmlReady);
        // The sequence has to end even when the version request fails and there is no cache, or
        // whoever waits for readyToDisplay would wait forever.
        EXPECT_TRUE(thumb->readyToDisplay);
        EXPECT_EQ(thumb->GetXmlContent(), nullptr);
        EXPECT_EQ(AppOpened(), 0);
    }
    Start();  // online once: the feed is cached
    MoreAppsThumb* thumb = Start(/*offline=*/true);
    // Without an answer to the version request nothing is purged or downloaded, and the feed
    // cached by the online start is parsed instead.
    EXPECT_FALSE(thumb->versionIncreased);
    EXPECT_TRUE(thumb->xmlReady);
    EXPECT_EQ(Priorities(thumb), (std::vector<int>{3, 1, 2}));
    EXPECT_NE(thumb->GetXmlContent(), nullptr);
    EXPECT_EQ(AppOpened(), 1);  // only the online start
}

// The five entries cover a plain icon, a second address with the same last segment, another icon,
// a missing picture and an entry after it. The walk takes them in order, so the last one shows
// whether it really stopped.
TEST_F(MoreAppsFeedTest, BottomWalkCachesIconsAndStopsAtAnImageError) {
    SetFeed(R"(<LOAD><Icon>
      <Bottom Imagelink="{{SERVER}}/thumbs/i1.png" ImageClicklink="market://details?id=one"/>
      <Bottom Imagelink="{{SERVER}}/other/i1.png" ImageClicklink="market://details?id=same-name"/>
      <Bottom Imagelink="{{SERVER}}/thumbs/i2.png" ImageClicklink="market://details?id=two"/>
      <Bottom Imagelink="{{SERVER}}/thumbs/missing.png" ImageClicklink="market://details?id=gone"/>
      <Bottom Imagelink="{{SERVER}}/thumbs/a.png" ImageClicklink="market://details?id=after"/>
    </Icon></LOAD>)");
    MoreAppsThumb* thumb = Start();
    testsupport::LogCapture log;
    WalkBottom(thumb);
    // An entry joins the list even when its picture fails, and the walk ends there: i1, the second
    // i1, i2 and the missing one make four.
    ASSERT_EQ(thumb->xmlContentBottoms.size(), 4u);  // up to and with the failing one
    // The referrer is added as one query value, so its own equals sign and ampersand are
    // percent-encoded as %3D and %26. Left bare, the ampersand would end the value and start
    // another parameter.
    EXPECT_EQ(thumb->xmlContentBottoms[0].buttonClickLink,
              "market://details?id=one&referrer=utm_source%3DQuillo_Harbor%26utm_medium%3Dicon_style");
    EXPECT_TRUE(log.Contains("error = "));
    // Same last segment, one file: the second URL is never fetched; nothing after the error is.
    EXPECT_EQ(server->RequestCount("/other/i1.png"), 0);
    EXPECT_EQ(server->RequestCount("/thumbs/a.png"), 0);
    EXPECT_EQ(FilesUnder(MoreApps() / "Thumbs"), (std::set<std::string>{"i1.png", "i2.png"}));
    EXPECT_EQ(ReadText(MoreApps() / "Thumbs/i2.png"), "i2");
}

TEST_F(MoreAppsFeedTest, ShippedPromotionContentGivesCornerEntriesAndSixIcons) {
    // The fixture's server is replaced before Start() runs, because Start() takes the base address
    // from whatever server points to at that moment.
    server->Stop();
    promo::PromoServerOptions options;
    options.contentDir = std::string(KESTRUN_RESOURCE_DIR) + "/promo";
    options.outputDir = out.str();
    options.https = false;
    options.keepAlive = false;
    server = std::make_unique<promo::PromoServer>(options);
    ASSERT_TRUE(server->Start());
    MoreAppsThumb* thumb = Start();
    ASSERT_TRUE(thumb->xmlReady);
    std::vector<int> weights = Priorities(thumb);
    EXPECT_GE(weights.size(), 4u);
    // A slot holds a weight, and the lookup takes the first entry with that weight. Two entries
    // with equal weights would leave the second one unshown, so the shipped feed needs distinct
    // weights.
    EXPECT_EQ(std::set<int>(weights.begin(), weights.end()).size(), weights.size());  // all different
    EXPECT_NE(thumb->GetXmlContent(), nullptr);
    WalkBottom(thumb);
    EXPECT_EQ(thumb->xmlContentBottoms.size(), 6u);
    std::set<std::string> icons = FilesUnder(MoreApps() / "Thumbs");
    EXPECT_EQ(icons.size(), 6u);
    // A PNG file begins with the byte 0x89 and the letters PNG, so the first four bytes tell a
    // real picture from an error text saved under its name.
    for (const std::string& f : icons)
        EXPECT_EQ(ReadText(MoreApps() / "Thumbs" / f).substr(0, 4), "\x89PNG") << f;
    // rfind with position 0 can match only at the start, so a result of 0 means that the link
    // begins with this server's address.
    for (const XmlContent& c : thumb->xmlContents)
        EXPECT_EQ(c.buttonDownloadLink.rfind(server->httpUrl(), 0), 0u);
}

// Rotation and picks on a feed handed to the manager directly (the built-in addresses never
// resolve, so the hub's own start-up makes no request).
class MoreAppsRotationTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        PlayerPrefs::Close();
        PlayerPrefs::Open(dir.file("prefs.json"));
        thumb = StartHub()->moreAppsThumb();
        // Seeded after the hub has started, so the draws in a test do not depend on how many
        // numbers the start-up used.
        engine::Random::InitState(7);
    }
    void TearDown() override {
        PlayerPrefs::Close();
        HubFixture::TearDown();
    }
    void Feed(const std::vector<std::string>& priorities) {
        std::string xml = "<LOAD>";
        for (size_t i = 0; i < priorities.size(); ++i)
            xml += "<Img priority=\"" + priorities[i] +
                   "\" scale=\"0.2\" Align=\"topleft\" Imagelink=\"http://h/" + std::to_string(i) +
                   ".png\" ImageClicklink=\"http://h/" + std::to_string(i) + "\"/>";
        xml += "</LOAD>";
        thumb->xmlDoc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(thumb->xmlDoc->load_string(xml.c_str()));
        thumb->DownloadXmlContents();
    }
    // Which entry (by image link) each slot shows, walking "index" from 0 through the rotation.
    std::map<std::string, int> ShownPerSlot() {
        std::map<std::string, int> shown;
        for (int i = 0; i < thumb->totalDisplay; ++i) {
            // The index is set anew for each slot, so the count holds whether or not
            // GetXmlContent() itself moves it on. Without an entry for a slot nothing is counted.
            PlayerPrefs::SetInt("index", i);
            const XmlContent* c = thumb->GetXmlContent();
            if (c) ++shown[c->buttonDownloadLink];
        }
        return shown;
    }
    MoreAppsThumb* thumb = nullptr;
};

TEST_F(MoreAppsRotationTest, WeightsGiveSlotsAndTheIndexWrapsToZero) {
    Feed({"3", "1", "2"});
    // A sorted copy is compared because only the number of slots for each weight is checked, not
    // their order: weight 3 takes three slots, 2 takes two and 1 takes one.
    std::vector<int> sorted = thumb->priorities;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 2, 3, 3, 3}));
    EXPECT_EQ(ShownPerSlot(), (std::map<std::string, int>{
                                  {"http://h/0.png", 3}, {"http://h/1.png", 1}, {"http://h/2.png", 2}}));
    // The six slots are numbered 0 to 5, so 6 is the first index past the end, 40 lies far beyond
    // and -3 below. Each must show slot 0 and write 0 back.
    for (int index : {6, 40, -3}) {
        PlayerPrefs::SetInt("index", index);
        const XmlContent* c = thumb->GetXmlContent();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->priority, thumb->priorities[0]);
        EXPECT_EQ(PlayerPrefs::GetInt("index", -1), 0);
    }
}

TEST_F(MoreAppsRotationTest, ZeroAndSharedPriorities) {
    // A zero weight keeps the entry in xmlContents but gives it no slot. The two entries of weight
    // 2 make 2 + 2 = 4 slots, all holding the value 2, and the lookup finds entry 1 each time.
    Feed({"0", "2", "2"});
    EXPECT_EQ(thumb->xmlContents.size(), 3u);
    EXPECT_EQ(ShownPerSlot(), (std::map<std::string, int>{{"http://h/1.png", 4}}));  // first of the 2s only
    Feed({"0", "0"});
    EXPECT_EQ(thumb->totalDisplay, 0);
    PlayerPrefs::SetInt("index", 0);
    // With no slots at all, even index 0 is out of range, and the result is null rather than a
    // read from an empty list.
    EXPECT_EQ(thumb->GetXmlContent(), nullptr);
}

TEST_F(MoreAppsRotationTest, ABadCornerEntryEndsTheCornerParse) {
    // The bad entries lack a priority, lack Align, have a priority that is not a number, and have
    // one above the limit of 1000. The last would ask for over two billion slots if it were taken
    // as it is.
    for (const char* bad :
         {R"(<Img scale="0.2" Align="topleft" Imagelink="a" ImageClicklink="b"/>)",
          R"(<Img priority="1" scale="0.2" Imagelink="a" ImageClicklink="b"/>)",
          R"(<Img priority="x" scale="0.2" Align="topleft" Imagelink="a" ImageClicklink="b"/>)",
          R"(<Img priority="2147483647" scale="0.2" Align="topleft" Imagelink="a" ImageClicklink="b"/>)"}) {
        SCOPED_TRACE(bad);
        std::string xml = std::string(
                              "<LOAD><Img priority=\"1\" scale=\"0.2\" Align=\"topleft\" Imagelink=\"a\" "
                              "ImageClicklink=\"b\"/>") +
                          bad +
                          "<Icon><Bottom Imagelink=\"http://h/i.png\" ImageClicklink=\"c\"/></Icon></LOAD>";
        thumb->xmlDoc = std::make_unique<pugi::xml_document>();
        ASSERT_TRUE(thumb->xmlDoc->load_string(xml.c_str()));
        thumb->DownloadXmlContents();
        // The entry before the bad one is well formed, yet no slot is made for it either: the
        // rotation is built from the whole corner list or not at all.
        EXPECT_TRUE(thumb->priorities.empty());
        EXPECT_EQ(thumb->GetXmlContent(), nullptr);
    }
    // Weights that add up past the cap: no rotation at all rather than millions of slots.
    Feed(std::vector<std::string>(200, "1000"));
    // Each weight is just within the limit of 1000 by itself, but together they ask for 200 * 1000
    // = 200000 slots, so the sum needs a cap of its own.
    EXPECT_TRUE(thumb->priorities.empty());
}

TEST_F(MoreAppsRotationTest, IconPicksAreDistinctAndNeverMoreThanTheEntries) {
    for (size_t n : {0u, 1u, 2u, 3u, 6u}) {
        SCOPED_TRACE(n);
        // Blank entries are enough, since the picks are indexes into this list and only its size
        // matters here.
        thumb->xmlContentBottoms.assign(n, {});
        // The picks are random, so a repeated index might show up only in some draws; fifty rounds
        // make it likely to be seen. Up to three entries are picked, which makes 0, 1 and 2 the
        // sizes that must give fewer.
        for (int round = 0; round < 50; ++round) {
            std::vector<int> picks = thumb->GetIconArray();
            EXPECT_EQ(picks.size(), std::min<size_t>(n, 3));
            std::set<int> distinct(picks.begin(), picks.end());
            EXPECT_EQ(distinct.size(), picks.size());
            for (int p : picks) EXPECT_TRUE(p >= 0 && p < static_cast<int>(n));
        }
    }
}

// One text goes through both parsers, since a form valid for one may be refused by the other: "3"
// is a weight but no scale, "0.2" a scale but no weight, "1" is both.
TEST(MoreAppsNumbers, OnlyPlainDecimalFormsParse) {
    struct Case {
        const char* text;
        bool priorityOk;
        int priority;
        bool scaleOk;
        float scale;
    };
    // Weights run from 0 to 1000, with 1001 as the first one refused. A scale of 1 passes while 0
    // and 1.5 do not. Forms such as " 1", "+1", "2e-1", "0x1" and "nan", which the C library's
    // strtof would take, are refused by both parsers.
    for (const Case& c : {
             Case{"0", true, 0, false, 0},
             Case{"3", true, 3, false, 0},
             Case{"1000", true, 1000, false, 0},
             Case{"1", true, 1, true, 1.f},
             Case{"0.2", false, 0, true, 0.2f},
             Case{".5", false, 0, true, 0.5f},
             Case{"1001", false, 0, false, 0},
             Case{"-1", false, 0, false, 0},
             Case{"+1", false, 0, false, 0},
             Case{" 1", false, 0, false, 0},
             Case{"1 ", false, 0, false, 0},
             Case{"0,2", false, 0, false, 0},
             Case{"2e-1", false, 0, false, 0},
             Case{"1.5", false, 0, false, 0},
             Case{"", false, 0, false, 0},
             Case{"0x1", false, 0, false, 0},
             Case{"nan", false, 0, false, 0},
             Case{"1..", false, 0, false, 0},
         }) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // -7 is no expected value in the table, so a parser that reports success without writing
        // its result fails the comparison. After a refusal the output is not checked, and callers
        // should not rely on it.
        int p = -7;
        float s = -7;
        EXPECT_EQ(MoreAppsThumb::ParsePriority(c.text, p), c.priorityOk);
        if (c.priorityOk) {
            EXPECT_EQ(p, c.priority);
        }
        EXPECT_EQ(MoreAppsThumb::ParseScale(c.text, s), c.scaleOk);
        if (c.scaleOk) {
            EXPECT_FLOAT_EQ(s, c.scale);
        }
    }
}

TEST(MoreAppsFileNames, HostileSegmentsBecomeDerivedNames) {
    // Plain names stand as they are.
    EXPECT_EQ(MoreAppsThumb::SafeFileName("http://h/a/icon_1-b.png"), "icon_1-b.png");
    // Collecting the names shows that no two of the nine segments share a file, which would make
    // one picture appear in place of another.
    std::set<std::string> names;
    // The last segment is what follows the final slash, query included, so even the ordinary
    // "icon.png?v=2" gets a derived name because of its question mark. The others are empty, made
    // of dots, hidden, or contain a backslash, a space or a percent sign.
    for (const char* url :
         {"http://h/", "http://h/.", "http://h/..", "http://h/x?to=\\..", "http://h/a\\..\\..\\evil.png",
          "http://h/.hidden", "http://h/a b.png", "http://h/%2e%2e", "http://h/icon.png?v=2"}) {
        SCOPED_TRACE(url);
        std::string name = MoreAppsThumb::SafeFileName(url);
        EXPECT_EQ(name.rfind("img-", 0), 0u);
        EXPECT_EQ(name.find_first_of("/\\ ?%"), std::string::npos);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 9u);  // different segments, different files
    // Only the last segment goes into the name. Host and folders do not count, the same rule by
    // which two plain addresses ending in i1.png share one file.
    EXPECT_EQ(MoreAppsThumb::SafeFileName("http://h/a\\..\\..\\evil.png"),
              MoreAppsThumb::SafeFileName("http://other/x/a\\..\\..\\evil.png"));
    // A derived name has a bounded length whatever the input: the one below takes 4 + 16 + 4 = 24
    // characters.
    EXPECT_LE(MoreAppsThumb::SafeFileName("http://h/" + std::string(5000, 'a') + ".png").size(), 30u);
    // Names of pictures already cached on a device must not change with an update.
    EXPECT_EQ(MoreAppsThumb::SafeFileName("http://h/a b.png"), "img-b858adbb323d9df5.png");
}

TEST_F(MoreAppsFeedTest, HostileFeedsDoNoHarm) {
    // Longer than the 255 bytes that common file systems allow for one name, so it could not be
    // used for a file as it stands.
    const std::string longName(300, 'n');
    struct Case {
        std::string name;
        std::string feed;
        bool xmlReady;
        size_t bottoms;
        size_t icons;  // files cached in the icon folder
    };
    // The second feed passes its length because it starts with a zero byte, which would otherwise
    // end the string. In the file-name case the query leaves each picture fetchable while the text
    // after the last slash becomes "..", ".", nothing, a backslash path or the long name. The
    // javascript entry is counted but yields no file, hence six entries and five icons. In the
    // attribute case the entry without a click link ends the walk uncounted.
    std::vector<Case> cases = {
        {"broken XML", "<LOAD><Img priority=\"1\"", false, 0, 0},
        {"not XML", std::string("\0\xff\xfe garbage", 12), false, 0, 0},
        {"too big", "<LOAD>" + std::string(MoreAppsThumb::kMaxFeedBytes, ' ') + "</LOAD>", false, 0, 0},
        {"missing attributes",
         R"(<LOAD><Img priority="1"/><Icon><Bottom Imagelink="{{SERVER}}/thumbs/i1.png" ImageClicklink="a"/>
            <Bottom Imagelink="{{SERVER}}/thumbs/i2.png"/><Bottom Imagelink="{{SERVER}}/thumbs/a.png" ImageClicklink="c"/></Icon></LOAD>)",
         true, 1, 1},
        {"hostile file names",
         R"(<LOAD><Icon>
            <Bottom Imagelink="{{SERVER}}/thumbs/i1.png?to=/.." ImageClicklink="a"/>
            <Bottom Imagelink="{{SERVER}}/thumbs/i2.png?to=/." ImageClicklink="a"/>
            <Bottom Imagelink="{{SERVER}}/thumbs/a.png?to=/" ImageClicklink="a"/>
            <Bottom Imagelink="{{SERVER}}/thumbs/b.png?to=/..\..\..\escape.png" ImageClicklink="a"/>
            <Bottom Imagelink="{{SERVER}}/thumbs/c.png?to=/)" +
             longName + R"(" ImageClicklink="a"/>
            <Bottom Imagelink="javascript:alert(1)/x.png" ImageClicklink="a"/>
            </Icon></LOAD>)",
         true, 6, 5},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        SetVersion("v" + std::to_string(i));  // a fresh download each time
        SetFeed(c.feed);
        // Taken before the start, so that files left by earlier cases are not blamed on this one.
        std::set<std::string> outside = FilesUnder(dir.path());
        MoreAppsThumb* thumb = Start();
        EXPECT_EQ(thumb->xmlReady, c.xmlReady);
        EXPECT_TRUE(thumb->readyToDisplay);
        EXPECT_EQ(thumb->GetXmlContent(), nullptr);
        if (!c.xmlReady) {
            EXPECT_FALSE(fs::exists(CachedFeed()));  // fetched again next time
        }
        // Run for the unreadable feeds too: without a usable document the walk must still end,
        // with no entries.
        WalkBottom(thumb);
        EXPECT_EQ(thumb->xmlContentBottoms.size(), c.bottoms);
        // Nothing new outside the more-apps folder but the preferences and analytics records.
        for (const std::string& f : FilesUnder(dir.path()))
            if (!outside.count(f) && f.rfind("MoreApps/", 0) != 0 && f.rfind("analytics", 0) != 0 &&
                f.rfind("prefs", 0) != 0)
                ADD_FAILURE() << "written outside the more-apps folder: " << f;
        // Icons land directly in the icon folder, hostile names under derived ones.
        std::set<std::string> icons;
        if (fs::exists(MoreApps() / "Thumbs")) icons = FilesUnder(MoreApps() / "Thumbs");
        EXPECT_EQ(icons.size(), c.icons);
        for (const std::string& f : icons) {
            EXPECT_EQ(f.find('/'), std::string::npos) << f;
            // Only the file-name case has more than one icon, and all of its names must be
            // derived. The single icon of the attribute case keeps its plain name, i1.png.
            if (c.icons > 1) {
                EXPECT_EQ(f.rfind("img-", 0), 0u) << f;
            }
        }
    }
    // From MoreApps/Thumbs, three steps up lead to the parent of dir, which the scan of dir above
    // does not cover, so that place is checked separately.
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape.png"));
}

}  // namespace

// The promo video: the feed from a promotion server on the loopback, the random entry, the object
// shown only once its clip is prepared, the tap's link and event, offline creation and hostile
// feeds. Clips are made at test time.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/platform/SystemInfo.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/RenderTexture.h"
#include "engine/video/VideoPlayer.h"
#include "plugin/OrvoPluginConfig.h"
#include "plugin/PluginManager.h"
#include "plugin/moreapps/MoreAppsVideo.h"
#include "plugin/HubFixture.h"
#include "support/LocalServer.h"
#include "support/VideoClips.h"

using OrvoPlugin::MoreApps::MoreAppsVideo;
namespace fs = std::filesystem;

namespace {

using testsupport::WriteText;

// Serves both as the end of the feed's address in the settings and as the key for the server's
// request count, so the two cannot drift apart.
constexpr const char* kFeedPath = "/xmlForThumbs/Kestrun_AndroidVideo.xml";
// Starts with an ampersand because it is added to a link that already has a query. The inner
// equals signs and ampersand are percent-encoded, so everything after referrer= stays one value.
constexpr const char* kReferrer = "&referrer=utm_source%3DKestrun_moreapps%26utm_medium%3Dvideo";

// The values go in without XML escaping, so a caller must not pass quotes, ampersands or angle
// brackets unless a broken feed is wanted.
std::string Link(const std::string& name, const std::string& video, const std::string& app) {
    return "  <Link AppName=\"" + name + "\" VideoLink=\"" + video + "\" AppLink=\"" + app + "\"/>\n";
}

std::string Feed(const std::string& links) {
    return "<?xml version=\"1.0\"?>\n<LOAD>\n" + links + "</LOAD>\n";
}

const std::string kOneEntry =
    Feed(Link("Ring Run", "{{SERVER}}/videos/red.webm", "market://details?id=io.orvo.ringrun"));
// The order of the entries matters: the test that uses them looks up names and clips by the chosen
// index.
const std::string kThreeEntries =
    Feed(Link("Ring Run", "{{SERVER}}/videos/red.webm", "market://details?id=a") +
         Link("Star Fall", "{{SERVER}}/videos/green.webm", "market://details?id=b") +
         Link("Block Stack", "{{SERVER}}/videos/blue.webm", "market://details?id=c"));

class MoreAppsVideoTest : public testsupport::HubFixture {
  protected:
    // The server has to run before ApplySettings(), because its address, with a port known only
    // then, goes into the video feed's setting. Scene and hub follow, and each test then creates
    // the component itself.
    void SetUp() override {
        HubFixture::SetUp();
        for (const char* name : {"red", "green", "blue"}) {
            fs::create_directories(content.path() / "videos");
            ASSERT_TRUE(testsupport::MakeClip(content.path() / "videos" / (name + std::string(".webm")), 6));
        }
        server = std::make_unique<promo::PromoServer>(testsupport::PlainServerOptions(content, out));
        std::string why;
        ASSERT_TRUE(server->Start(&why)) << why;
        OrvoPlugin::OrvoPluginConfig::ApplySettings(
            R"({"VIDEO_XML_URL": ")" + server->httpUrl() + kFeedPath + R"("})", "test");
        engine::SystemInfo::ForceInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Opened links and log lines go into the same list, which is what lets a test check which
        // of the two came first.
        engine::Application::SetOpenURLHandler(
            [this](const std::string& url) { order.push_back("open " + url); });
        engine->RegisterScene("VideoScene", [](engine::Scene&) { Build(); });
        StartHub();
        OrvoPlugin::PluginManager::SetLogSink([this](const std::string& line) { order.push_back(line); });
    }
    // The reachability and the link handler are set for the whole process and would carry over
    // into the next test; the handler also captures this fixture. The server goes last, after the
    // base has been torn down.
    void TearDown() override {
        engine::SystemInfo::ForceInternetReachability(std::nullopt);
        engine::Application::SetOpenURLHandler({});
        HubFixture::TearDown();
        server.reset();
    }

    // The object as a scene carries it: the component on a parent, its player, picture and label
    // on children.
    static void Build() {
        // The component is added before its children exist, so it can find the player, picture and
        // label only later, not while it is being added.
        engine::RectTransform* root = engine::RectTransform::Create("PromoVideo");
        auto* video = root->gameObject()->AddComponent<MoreAppsVideo>();
        video->vidTexture = std::make_shared<engine::RenderTexture>();
        engine::RectTransform::Create("Screen", root->transform())
            ->gameObject()
            ->AddComponent<engine::VideoPlayer>();
        engine::RectTransform::Create("Picture", root->transform())
            ->gameObject()
            ->AddComponent<engine::RawImage>();
        engine::RectTransform::Create("Name", root->transform())->gameObject()->AddComponent<engine::Text>();
    }
    /// A new creation of the component (a scene load), with its download running.
    MoreAppsVideo* Create(unsigned seed = 1) {
        // Seeded before the scene loads, so the entry drawn for a given seed does not depend on
        // earlier creations.
        engine::Random::InitState(seed);
        engine->LoadSceneNow("VideoScene");
        return engine::GameObject::Find("PromoVideo")->GetComponent<MoreAppsVideo>();
    }
    void SetFeed(const std::string& text) {
        WriteText(content.path() / "xmlForThumbs/Kestrun_AndroidVideo.xml", text);
    }
    static bool Shown(MoreAppsVideo* v) { return v->ImageObj()->gameObject()->activeSelf(); }
    /// Frames until the download routine has ended and the player, if it was given a clip, has
    /// prepared it or given up.
    bool Settle(MoreAppsVideo* v) {
        // An empty address after the routine has ended means that no clip was chosen, so there is
        // nothing to wait for. Before that it only means that the feed is still on its way, which
        // is why the routine count is checked first.
        return RunUntil([&] {
            if (v->runningRoutineCount() > 0) return false;
            engine::VideoPlayer* s = v->Screen();
            bool started = !s->url().empty();
            return !started || s->isPrepared() || !s->error().empty();
        });
    }
    // The click goes straight to the component without any hit test, so it also reaches an object
    // that is still hidden.
    void Tap(MoreAppsVideo* v) {
        engine::PointerEventData data;
        v->OnPointerClick(data);
    }

    testsupport::TempDir content, out;
    std::unique_ptr<promo::PromoServer> server;
    // Links opened and lines logged, in the order they happened.
    std::vector<std::string> order;
};

TEST_F(MoreAppsVideoTest, HiddenUntilTheClipIsPreparedThenShownAndPlaying) {
    SetFeed(kOneEntry);
    // The checks that follow run before any further frame, so they see the state at creation, with
    // the feed not yet handled.
    MoreAppsVideo* video = Create();
    // At creation only the player's object is active, and the picture is transparent.
    EXPECT_TRUE(video->Screen()->gameObject()->activeSelf());
    EXPECT_FALSE(video->ImageObj()->gameObject()->activeSelf());
    EXPECT_FALSE(video->GameText()->gameObject()->activeSelf());
    EXPECT_EQ(video->ImageObj()->color.a, 0.f);

    ASSERT_TRUE(RunUntil([&] { return Shown(video); }));
    EXPECT_TRUE(video->Screen()->isPrepared());
    EXPECT_TRUE(video->GameText()->gameObject()->activeSelf());
    EXPECT_EQ(video->CurrentPlaying, 0);
    EXPECT_EQ(video->GameText()->text, "Ring Run");
    EXPECT_EQ(video->Screen()->url(), server->httpUrl() + "/videos/red.webm");
    EXPECT_EQ(video->ImageObj()->color.a, 1.f);
    // Player and picture must share one texture: the player draws into it and the picture shows
    // it. Two different textures would leave the picture blank while the clip plays.
    EXPECT_EQ(video->ImageObj()->renderTexture(), video->vidTexture);
    EXPECT_EQ(video->Screen()->targetTexture, video->vidTexture);
    // Being prepared does not mean that a frame has been drawn, so the first frame is waited for
    // separately.
    ASSERT_TRUE(RunUntil([&] { return video->vidTexture->frameCount() > 0; }));
    EXPECT_TRUE(video->Screen()->isPlaying());
}

TEST_F(MoreAppsVideoTest, EveryCreationFetchesTheFeedAndPicksOneOfThreeEntries) {
    SetFeed(kThreeEntries);
    const std::vector<std::string> names = {"Ring Run", "Star Fall", "Block Stack"};
    const std::vector<std::string> clips = {"red", "green", "blue"};
    std::set<int> chosen;
    // Each creation makes exactly one feed request, so the seed, counting from 1, is also the
    // expected total: 3 after the third creation.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        MoreAppsVideo* video = Create(seed);
        ASSERT_TRUE(RunUntil([&] { return Shown(video); })) << "creation " << seed;
        ASSERT_EQ(video->URL.size(), 3u);
        int i = video->CurrentPlaying;
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 3);
        chosen.insert(i);
        EXPECT_EQ(video->GameText()->text, names[i]);
        EXPECT_EQ(video->Screen()->url(), server->httpUrl() + "/videos/" + clips[i] + ".webm");
        EXPECT_EQ(server->RequestCount(kFeedPath), static_cast<int>(seed)) << "the feed is never cached";
    }
    // Only two different entries are asked for, as eight random draws need not reach all three.
    EXPECT_GE(chosen.size(), 2u) << "eight creations always picked the same entry";
}

TEST_F(MoreAppsVideoTest, ATapOpensTheAppLinkWithTheReferrerThenLogsTheEvent) {
    SetFeed(kOneEntry);
    MoreAppsVideo* video = Create();
    ASSERT_TRUE(RunUntil([&] { return Shown(video); }));
    // Drops the lines logged while the clip was loading, so the list holds just what the tap
    // causes.
    order.clear();
    Tap(video);
    EXPECT_EQ(order,
              (std::vector<std::string>{std::string("open market://details?id=io.orvo.ringrun") + kReferrer,
                                        "Analytics Event : Promo Video Clicked"}));
    FlushAnalytics();
    int clicked = 0;
    for (auto& e : Events())
        if (e["event"] == "Promo Video Clicked") {
            ++clicked;
            EXPECT_TRUE(!e.contains("params") || e["params"].empty()) << e.dump();
        }
    EXPECT_EQ(clicked, 1);
}

TEST_F(MoreAppsVideoTest, ATapBeforeTheFeedOpensNothingAndLogsNoEvent) {
    SetFeed(kOneEntry);
    // The delayed answer keeps the feed from arriving within the three frames below, so the tap
    // finds no entry to open.
    server->SetFault(*promo::Fault::Parse("slow:3000"));
    MoreAppsVideo* video = Create();
    Frame(3);
    order.clear();
    Tap(video);
    EXPECT_EQ(order, std::vector<std::string>{});
    FlushAnalytics();
    for (auto& e : Events()) EXPECT_NE(e["event"], "Promo Video Clicked");
}

TEST_F(MoreAppsVideoTest, OfflineCreationHidesEverythingAndAsksNothing) {
    SetFeed(kOneEntry);
    // Replaces the reachable state from SetUp and has to come before Create(), as the download
    // starts with the creation.
    engine::SystemInfo::ForceInternetReachability(engine::NetworkReachability::NotReachable);
    MoreAppsVideo* video = Create();
    // Thirty frames leave time for a request that starts late; checking at once could miss it.
    Frame(30);
    engine::Transform* t = video->transform();
    // The fixed count keeps the loop from passing with nothing to look at. The player's object is
    // among the three and must be off too, although it is active at creation when online.
    ASSERT_EQ(t->childCount(), 3);
    for (int i = 0; i < t->childCount(); ++i)
        EXPECT_FALSE(t->GetChild(i)->gameObject()->activeSelf()) << t->GetChild(i)->gameObject()->name;
    EXPECT_EQ(server->TotalRequests(), 0);
    EXPECT_TRUE(video->URL.empty());
}

TEST_F(MoreAppsVideoTest, HostileOrBrokenFeedsLeaveTheObjectHidden) {
    const std::string good = Link("Ring Run", "{{SERVER}}/videos/red.webm", "market://details?id=a");
    const std::string huge(5000, 'x');
    // All hundred entries are well formed, so only the limit on their number can shorten the list.
    // Their clip does not exist, which keeps the object hidden.
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += Link("App" + std::to_string(i), "{{SERVER}}/videos/none.webm", "market://details?id=n");
    WriteText(content.path() / "videos" / "words.webm", "not a clip");
    struct Case {
        const char* name;
        std::string feed;
        // The fault the server is told to produce, or null for a normal answer.
        const char* fault;
        bool shown;
        // Entries kept after parsing. A kept entry need not be playable: a link without attributes
        // counts as one but shows nothing.
        std::size_t entries;
    };
    // The file address names a clip that exists and plays when served, so only a refusal of the
    // address keeps it hidden. In the mixed feed three entries each carry one attribute of about
    // 5000 bytes and are dropped; the good one is left alone, so the random pick can only be "Ring
    // Run". The binary feed passes its length because of the leading zero byte.
    std::vector<Case> cases = {
        {"not XML", "<LOAD><Link AppName=\"a\"", nullptr, false, 0},
        {"binary", std::string("\x00\xff\xfe<LOAD>", 9), nullptr, false, 0},
        {"no entries", Feed(""), nullptr, false, 0},
        {"missing attributes", Feed("  <Link/>\n"), nullptr, false, 1},
        {"a file address",
         Feed(Link("Local", "file://" + (content.path() / "videos/red.webm").string(), "x")), nullptr, false,
         1},
        {"not a clip", Feed(Link("Words", "{{SERVER}}/videos/words.webm", "x")), nullptr, false, 1},
        {"server error", kOneEntry, "status:500", false, 0},
        {"over the size cap", kOneEntry, "big:400000", false, 0},
        {"huge attributes beside a good entry",
         Feed(Link(huge, "{{SERVER}}/videos/red.webm", "x") + Link("n", "{{SERVER}}/" + huge, "x") +
              Link("n", "{{SERVER}}/videos/red.webm", huge) + good),
         nullptr, true, 1},
        {"too many entries", Feed(many), nullptr, false, MoreAppsVideo::kMaxEntries},
    };
    for (const Case& c : cases) {
        SetFeed(c.feed);
        // A default Fault clears the one set by the case before, which would otherwise stay in
        // force.
        server->SetFault(c.fault ? *promo::Fault::Parse(c.fault) : promo::Fault{});
        MoreAppsVideo* video = Create();
        ASSERT_TRUE(Settle(video)) << c.name;
        // A few more frames after settling, so that an object shown late, or one due to be shown
        // once its clip is prepared, is seen in its final state.
        Frame(3);
        EXPECT_EQ(Shown(video), c.shown) << c.name;
        EXPECT_EQ(video->URL.size(), c.entries) << c.name;
        if (c.shown) {
            EXPECT_EQ(video->GameText()->text, "Ring Run") << c.name;
        }
    }
}

TEST_F(MoreAppsVideoTest, ALongAppNameIsCutWithoutSplittingACharacter) {
    // The single byte in front shifts every two-byte character to an odd offset, so one of them
    // takes offsets 63 and 64.
    std::string name = "a";
    for (int i = 0; i < 40; ++i) name += "\xc3\xa9";  // é, two bytes each: byte 64 is inside one
    SetFeed(Feed(Link(name, "{{SERVER}}/videos/red.webm", "x")));
    MoreAppsVideo* video = Create();
    ASSERT_TRUE(RunUntil([&] { return Shown(video); }));
    const std::string& shown = video->GameText()->text;
    // A cut at 64 bytes would keep half of that character, so the text ends one byte earlier: 1 +
    // 31 * 2 = 63 bytes, the letter and 31 whole characters.
    EXPECT_EQ(shown, name.substr(0, MoreAppsVideo::kMaxAppNameBytes - 1));
}

}  // namespace

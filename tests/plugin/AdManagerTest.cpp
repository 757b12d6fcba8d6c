// The ads facade on the hub: show calls and their results, the delay rule, the parental request,
// the reward flag, the banner, and replacing the facade.
#include "plugin/ads/AdManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdsPackage.h"
#include "support/LogCapture.h"
#include "tests/plugin/HubFixture.h"

using engine::RuntimePlatform;
using OrvoPlugin::OrvoPluginConfig;
using OrvoPlugin::PluginManager;
using OrvoPlugin::Ads::AdManager;
using sdk::ads::AdFormat;
using sdk::ads::AdNetwork;
using sdk::ads::AdsPackage;

namespace {

class AdManagerTest : public testsupport::HubFixture {
  protected:
    void SetUp() override {
        HubFixture::SetUp();
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.file("prefs.json"));
        // With no load delay a requested ad is ready one frame later, which is what Pump relies
        // on.
        OrvoPluginConfig::ApplySettings(R"({"ADS_LOAD_DELAY": 0})", "test");
    }
    void TearDown() override {
        // The base fixture is torn down while the preferences are still open; they close last.
        HubFixture::TearDown();
        engine::PlayerPrefs::Close();
    }
    /// The hub with its ads in stock.
    AdManager* Start() {
        // Settings and platform overrides that a test needs should be applied before this, since
        // the facade makes its first ad requests while it is being built.
        hub = StartHub();
        Pump();
        return hub->adManager();
    }
    /// The frame after a request, when an ad with no load delay is ready.
    void Pump() { Frame(); }
    // Converts to frames at 60 a second, rounded to the nearest: 0.45 s gives 27 frames. Plain
    // truncation could lose a frame to float error.
    void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }
    /// A handler that records what it is told.
    AdManager::AdResultHandler Recorder(std::vector<bool>& into) {
        // The vector is captured by reference, so it must outlive every call the handler may still
        // get.
        return [&into](bool result) { into.push_back(result); };
    }

    PluginManager* hub = nullptr;
};

TEST_F(AdManagerTest, WithNoAdReadyTheShowCallsReturnFalseAndNeverCallTheirHandlers) {
    // Must come before Start, so that the first requests already go unfilled and no ad gets into
    // stock.
    OrvoPluginConfig::ApplySettings(R"({"ADS_FILL": "never"})", "test");
    AdManager* ads = Start();
    std::vector<bool> rewarded, interstitial;
    EXPECT_FALSE(ads->ShowRewardAd(Recorder(rewarded), false));
    EXPECT_FALSE(ads->ShowRewardAd(Recorder(rewarded), true));
    EXPECT_FALSE(ads->ShowInterstitialAd(Recorder(interstitial)));
    EXPECT_TRUE(ads->interstitialHandler) << "stored even when nothing could be shown";
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    // 480 frames, far beyond any popup delay, to show that a refused call is not answered late.
    Seconds(8);
    EXPECT_TRUE(rewarded.empty());
    EXPECT_TRUE(interstitial.empty());
}

TEST_F(AdManagerTest, HowAnAdEndedReachesItsHandlerOnTheFrameAfterThePackagesEvent) {
    // The line field is what the log must show when the package's event arrives; expected is what
    // the handler is told, and goes unchecked when there is no handler.
    struct Case {
        const char* name;
        bool rewarded;
        bool closeEarly;
        bool withHandler;
        const char* line;
        bool expected;
    };
    const Case cases[] = {
        {"rewarded, watched", true, false, true,
         "Rewarded ad has completed. The user should be rewarded now.", true},
        {"rewarded, closed early", true, true, true,
         "Rewarded ad was skipped. The user should NOT be rewarded.", false},
        {"interstitial", false, false, true, "Interstitial ad has completed.", true},
        {"interstitial without a listener", false, false, false, "Interstitial ad has completed.", true},
    };
    AdManager* ads = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ad shown in the previous round is used up, so a frame passes for its replacement to
        // be ready.
        Pump();
        std::vector<bool> told;
        // Without a listener the handler becomes an empty std::function, which the facade must not
        // call when the ad ends.
        auto handler = c.withHandler ? Recorder(told) : nullptr;
        ASSERT_TRUE(c.rewarded ? ads->ShowRewardAd(handler, false) : ads->ShowInterstitialAd(handler));
        ASSERT_EQ(AdsPackage::ShownAd(), c.rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
        Frame();
        if (c.closeEarly) {
            ASSERT_TRUE(AdsPackage::CloseAd());
        } else {
            AdsPackage::FinishAd();
        }
        EXPECT_TRUE(told.empty()) << "never inside the call that ended the ad";
        // Capturing starts after the ad has ended, so the count covers only the frame in which the
        // event arrives. From here one frame brings the event and the next brings the handler's
        // answer.
        testsupport::LogCapture log;
        Frame();
        EXPECT_EQ(log.Count(c.line), 1) << "the package's event came";
        EXPECT_TRUE(told.empty()) << "but the caller hears of it only a frame later";
        Frame();
        if (c.withHandler) {
            EXPECT_EQ(told, std::vector<bool>{c.expected});
        }
        // Extra frames catch a handler that is called twice.
        Frame(5);
        EXPECT_EQ(told.size(), c.withHandler ? 1u : 0u);
    }
}

TEST_F(AdManagerTest, OnIOSTheIronSourceNetworksResultWaitsHalfASecond) {
    AdManager::SetPlatformOverride(RuntimePlatform::IPhonePlayer);
    OrvoPluginConfig::ApplySettings(R"({"ADS_NETWORK": "ironsource"})", "test");
    AdManager* ads = Start();
    std::vector<bool> told;
    ASSERT_TRUE(ads->ShowRewardAd(Recorder(told), false));
    AdsPackage::FinishAd();
    Frame();  // the event
    // The half second is 30 frames, counted from the event. After these 27 the answer must still
    // be outstanding; the 6 that follow bring the total to 33 and pass the limit.
    Seconds(0.45f);
    EXPECT_TRUE(told.empty());
    Seconds(0.1f);
    EXPECT_EQ(told, std::vector<bool>{true});
}

// Both conditions must hold, platform and network. The identifier is compared exactly, so a
// different capitalisation gets no delay.
TEST(AdManagerDelayTest, PopupDelayIsHalfASecondOnlyForIronSourceOnIOS) {
    struct Case {
        RuntimePlatform platform;
        const char* network;
        float delay;
    };
    const Case cases[] = {
        {RuntimePlatform::IPhonePlayer, AdNetwork::IronSource, 0.5f},
        {RuntimePlatform::IPhonePlayer, AdNetwork::House, 0},
        {RuntimePlatform::IPhonePlayer, "IronSource", 0},  // not the package's identifier
        {RuntimePlatform::Android, AdNetwork::IronSource, 0},
        {RuntimePlatform::LinuxPlayer, AdNetwork::IronSource, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        AdManager::SetPlatformOverride(c.platform);
        EXPECT_EQ(AdManager::GetPopupDelayTime(c.network), c.delay);
    }
    // This test has no fixture, so it clears the override itself; otherwise the last platform
    // would carry over into later tests.
    AdManager::SetPlatformOverride(std::nullopt);
}

TEST_F(AdManagerTest, DelayRoutineWaitsAtLeastAFrameAndEndsAtOnceOnBadInput) {
    // For example, 0.25 s is 15 frames at 60 a second: 14 pass without the action and it runs in
    // the 15th, hence framesBefore is 14. A zero delay runs in the very first frame, so none pass
    // before it.
    struct Case {
        const char* name;
        float time;
        bool withAction;
        int framesBefore;  // frames that pass without the action; -1: it never runs
    };
    const Case cases[] = {
        {"zero waits one frame", 0, true, 0}, {"a quarter second", 0.25f, true, 14},
        {"negative", -1, true, -1},           {"not a number", std::nanf(""), true, -1},
        {"no action", 0, false, -1},
    };
    hub = StartHub();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        std::function<void()> action;
        if (c.withAction) action = [&runs] { ++runs; };
        hub->StartRoutine(AdManager::DelayRoutine(c.time, action));
        EXPECT_EQ(runs, 0) << "never inside the start call";
        int waited = 0;
        // The cap of 60 frames ends the loop for inputs whose action never runs, and gives them a
        // full second to prove it.
        while (runs == 0 && waited < 60) {
            Frame();
            // Counts only frames that ended without the action; the one in which it runs is left
            // out.
            if (runs == 0) ++waited;
        }
        EXPECT_EQ(c.framesBefore < 0 ? 0 : 1, runs);
        if (c.framesBefore >= 0) {
            EXPECT_EQ(waited, c.framesBefore);
        }
    }
}

TEST_F(AdManagerTest, AParentalRequestPassesAtOnceAndTheAdShows) {
    AdManager* ads = Start();
    std::vector<bool> told;
    EXPECT_TRUE(ads->ShowRewardAd(Recorder(told), true));
    EXPECT_EQ(AdsPackage::ShownAd(), AdFormat::Rewarded);
    AdsPackage::FinishAd();
    // One frame for the package's event and one for the handler.
    Frame(2);
    EXPECT_EQ(told, std::vector<bool>{true});
}

TEST_F(AdManagerTest, AParentalRequestWithoutTheHubShowsNoAdInsteadOfCrashing) {
    AdManager ads;  // a facade of its own: no hub, so no dialog manager to ask the gate
    Pump();
    // Rules out an empty stock as the reason for the refusal: an ad is ready, so the false below
    // comes from the missing gate.
    ASSERT_TRUE(AdsPackage::IsRewardedReady());
    std::vector<bool> told;
    testsupport::LogCapture log;
    EXPECT_FALSE(ads.ShowRewardAd(Recorder(told), true));
    EXPECT_TRUE(log.Contains("no parental gate"));
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    Seconds(1);
    EXPECT_TRUE(told.empty());
}

TEST_F(AdManagerTest, ASecondRewardedAdWithoutANewShowCallReportsToTheLastHandler) {
    AdManager* ads = Start();
    std::vector<bool> first, second;
    ASSERT_TRUE(ads->ShowRewardAd(Recorder(first), false));
    AdsPackage::FinishAd();
    Frame(2);
    Pump();
    // By now the first handler has had its answer. The facade keeps one rewarded handler, so from
    // here the first must hear nothing more.
    ASSERT_TRUE(ads->ShowRewardAd(Recorder(second), false));  // replaces the handler...
    ASSERT_TRUE(AdsPackage::CloseAd());                       // ...and that ad is skipped
    Frame(2);
    Pump();
    // Goes around the facade, so no new handler is stored and the second one, already told false
    // for the skipped ad, is told true for this one.
    AdsPackage::ShowRewarded();  // the package shows one of its own accord
    AdsPackage::FinishAd();
    Frame(2);
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_EQ(second, (std::vector<bool>{false, true}));
}

TEST_F(AdManagerTest, RequestsAreNonPersonalisedOnceThePlayerDeclinedAndTheFacadeWasReplaced) {
    Start();
    size_t before = AdsPackage::Requests().size();
    ASSERT_EQ(before, 3u);  // banner, interstitial, rewarded
    for (auto& r : AdsPackage::Requests()) EXPECT_FALSE(r.nonPersonalised());

    // The stored refusal affects requests made after it. Replacing the facade makes three new
    // ones, at indexes 3 to 5, and the loop below checks just those.
    engine::PlayerPrefs::SetInt("PA", 0);
    engine::PlayerPrefs::Save();
    hub->ResetAdManager();
    auto requests = AdsPackage::Requests();
    ASSERT_EQ(requests.size(), before + 3);
    for (size_t i = before; i < requests.size(); ++i) EXPECT_TRUE(requests[i].nonPersonalised());
    Pump();
    EXPECT_TRUE(AdsPackage::IsRewardedReady());
}

TEST_F(AdManagerTest, IsRewardedReadsOnlyAStoredOneAsTrueAndSavesWhenSet) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool expected;
    };
    const Case cases[] = {{"absent", std::nullopt, false}, {"1", 1, true}, {"0", 0, false}, {"2", 2, false}};
    AdManager* ads = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row stored, so that the absent case really has no key.
        engine::PlayerPrefs::DeleteKey("reward_20");
        if (c.stored) engine::PlayerPrefs::SetInt("reward_20", *c.stored);
        EXPECT_EQ(ads->IsRewarded(), c.expected);
    }
    ads->SetIsRewarded(true);
    // A separate store reads the file itself, so the check passes only if the setter saved to
    // disk. The default of -1 tells a missing key from a stored 0.
    engine::PlayerPrefs::Store onDisk;
    onDisk.Open(dir.file("prefs.json"));
    EXPECT_EQ(onDisk.GetInt("reward_20", -1), 1);
    ads->SetIsRewarded(false);
    // Opened again because the store still holds what it read before the second change.
    onDisk.Open(dir.file("prefs.json"));
    EXPECT_EQ(onDisk.GetInt("reward_20", -1), 0);
}

TEST_F(AdManagerTest, AfterTwoResetsOnlyTheNewestFacadeHearsTheEvents) {
    AdManager* ads = Start();
    std::vector<bool> old;
    ASSERT_TRUE(ads->ShowRewardAd(Recorder(old), false));
    AdsPackage::FinishAd();
    Frame();  // the old facade has heard the event; its answer is on its way
    // The replaced facade has already taken the event but not yet passed it on. Two resets in a
    // row must neither drop that answer nor repeat it.
    hub->ResetAdManager();
    hub->ResetAdManager();
    Frame(3);
    EXPECT_EQ(old, std::vector<bool>{true}) << "an answer on its way is still delivered, once";

    // Each replaced facade must have unsubscribed; if they had not, every event would have three
    // listeners after two resets, and handlers could be told more than once.
    for (auto* event : {&AdsPackage::RewardedAdCompleted(), &AdsPackage::RewardedAdSkipped(),
                        &AdsPackage::InterstitialAdCompleted()})
        EXPECT_EQ(event->listenerCount(), 1) << event->name();
    AdManager* newest = hub->adManager();
    std::vector<bool> told;
    Pump();
    ASSERT_TRUE(newest->ShowRewardAd(Recorder(told), false));
    AdsPackage::FinishAd();
    Frame(3);
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(old.size(), 1u);
}

TEST_F(AdManagerTest, EveryConstructionShowsTheBannerAtTheBottomAndHidingTakesItAway) {
    AdManager* ads = Start();
    EXPECT_TRUE(AdsPackage::IsBannerVisible());
    EXPECT_EQ(AdsPackage::bannerPosition(), sdk::ads::BannerPosition::Bottom);
    EXPECT_NE(engine::GameObject::Find("PluginManager/AdBanner"), nullptr);
    EXPECT_EQ(PluginManager::FetchCanvas(), nullptr) << "the banner's canvas is not the game's UI";

    ads->HideBannerAd();
    EXPECT_FALSE(AdsPackage::IsBannerVisible());
    EXPECT_EQ(engine::GameObject::Find("PluginManager/AdBanner"), nullptr);

    // Hiding applies to the banner of the current facade; a new facade shows its own again.
    hub->ResetAdManager();
    Pump();
    EXPECT_TRUE(AdsPackage::IsBannerVisible());
    hub->adManager()->DestroyBannerAd();
    EXPECT_FALSE(AdsPackage::IsBannerVisible());
}

TEST_F(AdManagerTest, AdSettingsAreCheckedAndReachThePackage) {
    struct Case {
        const char* json;
        int applied;
    };
    // The first five rows are refused: an unknown word, a probability above 1, a negative delay, a
    // boolean length and an unknown network. Numbers written as strings are accepted, as "3" is in
    // the last row.
    const Case cases[] = {
        {R"({"ADS_FILL": "sometimes"})", 0},
        {R"({"ADS_FILL": 1.5})", 0},
        {R"({"ADS_LOAD_DELAY": "-1"})", 0},
        {R"({"ADS_AD_LENGTH": true})", 0},
        {R"({"ADS_NETWORK": "admob"})", 0},
        {R"({"ADS_FILL": 0.25, "ADS_LOAD_DELAY": 2})", 2},
        {R"({"ADS_NETWORK": "IronSource", "ADS_AD_LENGTH": "3"})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        testsupport::LogCapture log;
        EXPECT_EQ(OrvoPluginConfig::ApplySettings(c.json, "test"), c.applied);
        if (c.applied == 0) {
            EXPECT_TRUE(log.Contains("keeping the built-in value"));
        }
    }
    // The two accepted rows add up, since applying one leaves the other's keys alone: fill and
    // delay come from the first of them, network and length from the second. The network's
    // spelling is brought to the package's identifier on the way.
    sdk::ads::AdsSettings settings = AdManager::SettingsFromConfig();
    EXPECT_FLOAT_EQ(settings.fill.probability, 0.25f);
    EXPECT_FLOAT_EQ(settings.loadDelay, 2);
    EXPECT_EQ(settings.network, AdNetwork::IronSource);
    EXPECT_FLOAT_EQ(settings.adLength, 3);
}

}  // namespace

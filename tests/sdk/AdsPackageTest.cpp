// The advertising package stand-in: requests and the personalised-ads choice, loading and fill,
// the three completion events, the banner and the full-screen overlay.
#include "sdk/ads/AdsPackage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InstallUI.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/ads/AdFill.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdsRuntime.h"
#include "sdk/ads/NeonAdView.h"
#include "support/LogCapture.h"

using sdk::ads::AdEvent;
using sdk::ads::AdFill;
using sdk::ads::AdFormat;
using sdk::ads::AdNetwork;
using sdk::ads::AdRequest;
using sdk::ads::AdsPackage;
using sdk::ads::AdsSettings;
using sdk::ads::BannerPosition;

namespace {

// One raised completion event as a listener received it. The frame is stored so that tests can
// check when the event came as well as what it carried.
struct Heard {
    std::string event, network, placement;
    long frame;
};

// Runs the package in a real engine, stepped by hand. Tests change settings first and then call
// Start, which hands them to Initialise. Each of the three events is recorded in heard.
class AdsPackageTest : public ::testing::Test {
  protected:
    // The engine must be created before the listeners subscribe, because a new engine start leaves
    // the events with no listeners. Preferences are closed first so that a test does not begin
    // with the store an earlier one had open.
    void SetUp() override {
        engine::PlayerPrefs::Close();
        engine = std::make_unique<engine::Engine>();
        host = engine::GameObject::Create("Host");
        settings.loadDelay = 0;
        for (auto entry : {std::pair{&AdsPackage::RewardedAdCompleted(), "completed"},
                           std::pair{&AdsPackage::RewardedAdSkipped(), "skipped"},
                           std::pair{&AdsPackage::InterstitialAdCompleted(), "interstitial"}}) {
            const char* name = entry.second;
            // Captures name, a pointer to a string literal, and not the loop's entry, which is
            // gone by the time an event is raised.
            entry.first->Subscribe([this, name](const std::string& network, const std::string& placement) {
                heard.push_back({name, network, placement, engine::Time::frameCount()});
            });
        }
    }
    void TearDown() override {
        engine.reset();
        engine::PlayerPrefs::Close();
    }
    void Start() {
        AdsPackage::Initialise(settings);
        AdsPackage::AttachTo(host);
    }
    void Frame(int n = 1) {
        // The step is fixed at a sixtieth of a second, so load delays and countdowns take the same
        // number of frames on every machine.
        for (int i = 0; i < n; ++i) engine->Frame(1.f / 60.f);
    }
    /// The frame after a request, when an ad with no load delay is ready.
    void Pump() { Frame(); }
    // Adding 0.5 before the cast rounds to the nearest frame. A product such as 5.1 * 60 may land
    // just under 306 in floating point, and plain truncation would then lose a frame.
    void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }

    std::unique_ptr<engine::Engine> engine;
    engine::GameObject* host = nullptr;
    AdsSettings settings;
    std::vector<Heard> heard;
};

// --- Settings texts --------------------------------------------------------------------------

TEST(AdsSettingsTextTest, FillTimesAndNetworksAreReadStrictly) {
    // An empty optional or a null network means that this parser must refuse the text. Each text
    // goes through all three parsers.
    struct Case {
        const char* text;
        std::optional<float> fill, seconds;
        const char* network;
    };
    // The two number parsers differ in range: 1.5 is too large for a probability but fine as
    // seconds, while 601 is too long even for seconds. Negative numbers, nan, empty text and a
    // trailing unit are refused by both, and the words are accepted by the fill parser alone.
    const Case cases[] = {
        {"always", 1.f, std::nullopt, nullptr},
        {"NEVER", 0.f, std::nullopt, nullptr},
        {"0.25", 0.25f, 0.25f, nullptr},
        {"1", 1.f, 1.f, nullptr},
        {"0", 0.f, 0.f, nullptr},
        {"1.5", std::nullopt, 1.5f, nullptr},
        {"-0.1", std::nullopt, std::nullopt, nullptr},
        {"nan", std::nullopt, std::nullopt, nullptr},
        {"", std::nullopt, std::nullopt, nullptr},
        {"0.5s", std::nullopt, std::nullopt, nullptr},
        {"601", std::nullopt, std::nullopt, nullptr},
        {"IronSource", std::nullopt, std::nullopt, AdNetwork::IronSource},
        {"house", std::nullopt, std::nullopt, AdNetwork::House},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto fill = AdFill::Parse(c.text);
        // Stops here on a mismatch, because the check below dereferences the expected value
        // whenever the parsed one is present.
        ASSERT_EQ(fill.has_value(), c.fill.has_value());
        if (fill) {
            EXPECT_FLOAT_EQ(fill->probability, *c.fill);
        }
        EXPECT_EQ(AdsSettings::ParseSeconds(c.text), c.seconds);
        const char* network = AdNetwork::Parse(c.text);
        // A null result becomes "-", since a std::string may not be built from a null pointer.
        // Comparing strings also checks the text and not the address.
        EXPECT_EQ(std::string(network ? network : "-"), std::string(c.network ? c.network : "-"));
    }
}

// --- Requests and the personalised-ads choice ------------------------------------------------

TEST_F(AdsPackageTest, EveryRequestCarriesTheNonPersonalisedExtraOnlyWhenPAHoldsZero) {
    struct Case {
        const char* name;
        void (*store)();
        bool nonPersonalised;
    };
    // Only the integer 0 turns personalisation off. A missing key, another integer, or the text
    // "0" under the same key all count as personalised.
    const Case cases[] = {
        {"no key", [] {}, false},
        {"PA 0", [] { engine::PlayerPrefs::SetInt("PA", 0); }, true},
        {"PA 1", [] { engine::PlayerPrefs::SetInt("PA", 1); }, false},
        {"PA 2", [] { engine::PlayerPrefs::SetInt("PA", 2); }, false},
        {"PA text 0", [] { engine::PlayerPrefs::SetString("PA", "0"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the PA value of the case before, so each case sees only what its own store call
        // writes.
        engine::PlayerPrefs::DeleteAll();
        c.store();
        testsupport::LogCapture log;
        // Building a request directly needs no running package. The choice is read from the
        // preferences at this moment, which is why store runs first.
        AdRequest request = AdRequest::Build(7, AdFormat::Rewarded, AdNetwork::House, "P", true);
        EXPECT_EQ(request.nonPersonalised(), c.nonPersonalised);
        EXPECT_EQ(request.extras.size(), c.nonPersonalised ? 1u : 0u);
        if (c.nonPersonalised) {
            EXPECT_EQ(request.extras.at("npa"), "1");
        }
        // Counts are compared exactly, so a request that logs both lines, or the right one twice,
        // fails too.
        EXPECT_EQ(log.Count("Loading Non-Personalized Ad..!"), c.nonPersonalised ? 1 : 0);
        EXPECT_EQ(log.Count("Loading Personalized Ad..!"), c.nonPersonalised ? 0 : 1);
    }
}

TEST_F(AdsPackageTest, StartingAgainAfterAChangeOfChoiceRequestsAnewUnderTheNewChoice) {
    Start();
    Pump();
    ASSERT_TRUE(AdsPackage::IsRewardedReady());
    auto before = AdsPackage::Requests();
    ASSERT_EQ(before.size(), 2u);  // one interstitial, one rewarded; no banner was asked for
    for (auto& r : before) EXPECT_FALSE(r.nonPersonalised());

    engine::PlayerPrefs::SetInt("PA", 0);
    // Initialising again drops the loaded ads and requests both formats anew, while the request
    // list keeps growing: entries 0 and 1 belong to the old choice, 2 and 3 to the new one.
    AdsPackage::Initialise(settings);
    EXPECT_FALSE(AdsPackage::IsRewardedReady()) << "the ad asked for under the old choice is gone";
    auto after = AdsPackage::Requests();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_TRUE(after[2].nonPersonalised());
    EXPECT_TRUE(after[3].nonPersonalised());
    Pump();
    EXPECT_TRUE(AdsPackage::IsRewardedReady());
}

// --- Loading and fill ------------------------------------------------------------------------

TEST_F(AdsPackageTest, AnAdIsReadyOnlyOnceTheAnswerIsInAndItsLoadDelayHasPassed) {
    settings.loadDelay = 1;
    Start();
    EXPECT_FALSE(AdsPackage::IsRewardedReady()) << "loading is never inside the request call";
    Seconds(0.5f);
    EXPECT_FALSE(AdsPackage::IsRewardedReady());
    EXPECT_FALSE(AdsPackage::IsInterstitialReady());
    // 30 frames and then 33 make 63, or 1.05 seconds, just past the one-second delay.
    Seconds(0.55f);
    EXPECT_TRUE(AdsPackage::IsRewardedReady());
    EXPECT_TRUE(AdsPackage::IsInterstitialReady());
}

TEST_F(AdsPackageTest, WithoutFillNothingIsReadyAndTheNetworkIsAskedAgainLater) {
    settings.fill = AdFill::Never();
    testsupport::LogCapture log;
    Start();
    Pump();
    EXPECT_FALSE(AdsPackage::IsRewardedReady());
    EXPECT_FALSE(AdsPackage::IsInterstitialReady());
    AdsPackage::ShowRewarded();
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    EXPECT_TRUE(log.Contains("no rewarded ad ready"));
    EXPECT_EQ(AdsPackage::Requests().size(), 2u);
    // 306 frames is long enough for the first retry and too short for a second one: two requests
    // at the start plus two retries give 4.
    Seconds(5.1f);
    EXPECT_EQ(AdsPackage::Requests().size(), 4u) << "one retry of each format after the first wait";
}

TEST_F(AdsPackageTest, ASeededProbabilityFillsTheSameRequestsEveryRun) {
    settings.fill = *AdFill::Parse("0.5");
    auto run = [&] {
        // Seeding inside the lambda puts both runs at the same point of the random sequence.
        // Nothing else draws in between, as the package is not started here.
        engine::Random::InitState(1234);
        std::vector<bool> fills;
        for (int i = 0; i < 20; ++i) fills.push_back(settings.fill.Draw());
        return fills;
    };
    auto first = run();
    EXPECT_EQ(run(), first);
    // Equal runs alone would also pass if every draw gave the same answer, so both outcomes must
    // occur among the 20.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

// --- Completion events -----------------------------------------------------------------------

TEST_F(AdsPackageTest, EachShownAdRaisesOneEventOnTheFrameAfterItEnds) {
    struct Case {
        const char* name;
        AdFormat format;
        float closeAfter;  // < 0: let it play to its end
        const char* event;
    };
    // The 2 seconds end the rewarded ad before its reward is earned. The 3.1 seconds lie just past
    // the interstitial's close delay; 2.5 would still be refused.
    const Case cases[] = {
        {"rewarded watched to the end", AdFormat::Rewarded, -1, "completed"},
        {"rewarded closed early", AdFormat::Rewarded, 2, "skipped"},
        {"interstitial closed once it may be", AdFormat::Interstitial, 3.1f, "interstitial"},
        {"interstitial played out", AdFormat::Interstitial, -1, "interstitial"},
    };
    settings.network = AdNetwork::IronSource;
    Start();
    // All cases share one started package. Showing an ad leads to a new request for its format, so
    // the Pump at the top of each case has an ad to make ready.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        Pump();
        bool rewarded = c.format == AdFormat::Rewarded;
        ASSERT_TRUE(rewarded ? AdsPackage::IsRewardedReady() : AdsPackage::IsInterstitialReady());
        // The two placements differ, so an event that carried a fixed or mixed-up placement would
        // be noticed.
        rewarded ? AdsPackage::ShowRewarded("Skip") : AdsPackage::ShowInterstitial("Next");
        ASSERT_EQ(AdsPackage::ShownAd(), c.format);
        EXPECT_FALSE(AdsPackage::IsRewardedReady()) << "nothing else shows over a full-screen ad";
        long endFrame = 0;
        if (c.closeAfter >= 0) {
            Seconds(c.closeAfter);
            ASSERT_TRUE(AdsPackage::CloseAd());
            endFrame = engine::Time::frameCount();
        } else {
            float shownFor = 0;
            // The time is read before each frame, so shownFor keeps the last value from while the
            // ad was still up, at most about one frame short of its length. The limit of 10 ends
            // the loop if the ad never closes.
            while (AdsPackage::IsShowingFullScreen() && shownFor < 10) {
                shownFor = AdsPackage::ShownAdTime();
                Frame();
            }
            endFrame = engine::Time::frameCount();
            EXPECT_NEAR(shownFor, settings.adLength, 0.05f) << "it closes by itself at its length";
        }
        EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
        EXPECT_TRUE(heard.empty()) << "never inside the frame (or the call) that ended the ad";
        // One frame is enough for the event to arrive; the other two would reveal a second one.
        Frame(3);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].event, c.event);
        EXPECT_EQ(heard[0].network, AdNetwork::IronSource);
        EXPECT_EQ(heard[0].placement, rewarded ? "Skip" : "Next");
        EXPECT_EQ(heard[0].frame, endFrame + 1);
        EXPECT_FALSE(AdsPackage::CloseAd()) << "a closed ad cannot end twice";
    }
}

TEST_F(AdsPackageTest, AnInterstitialCannotBeClosedBeforeItsCloseDelay) {
    Start();
    Pump();
    AdsPackage::ShowInterstitial();
    // 150 frames, half a second short of the three-second delay. The refused call must also leave
    // the ad on screen.
    Seconds(2.5f);
    EXPECT_FALSE(AdsPackage::CloseAd());
    EXPECT_EQ(AdsPackage::ShownAd(), AdFormat::Interstitial);
}

TEST_F(AdsPackageTest, AfterAnAdHasBeenShownTheNextOneIsRequested) {
    Start();
    Pump();
    AdsPackage::ShowRewarded();
    AdsPackage::FinishAd();
    auto requests = AdsPackage::Requests();
    // Two requests from the start plus one for the rewarded ad just used. No frame has run since
    // the ad was shown, so the replacement is requested within these calls.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests.back().format, AdFormat::Rewarded);
    Pump();
    EXPECT_TRUE(AdsPackage::IsRewardedReady());
}

TEST_F(AdsPackageTest, TokensRemoveExactlyTheirOwnListenerEvenDuringARaise) {
    AdEvent event("test");
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference and reads the real token
    // only when the event is raised.
    AdEvent::Token second = 0;
    AdEvent::Token first = event.Subscribe([&](const std::string&, const std::string&) {
        calls.push_back("first");
        event.Unsubscribe(second);  // the owner of the second goes while the event is raised
    });
    second = event.Subscribe([&](const std::string&, const std::string&) { calls.push_back("second"); });
    event.Subscribe(
        [&](const std::string&, const std::string&) { throw std::runtime_error("bad listener"); });
    AdEvent::Token fourth =
        event.Subscribe([&](const std::string&, const std::string&) { calls.push_back("fourth"); });
    testsupport::LogCapture log;
    event.Invoke("n", "p");
    // First removes second before its turn, so second is skipped in the raise already under way.
    // The third throws, which is logged and does not stop the fourth.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "fourth"}));
    EXPECT_TRUE(log.Contains("bad listener"));
    EXPECT_FALSE(event.Unsubscribe(second));
    EXPECT_TRUE(event.Unsubscribe(first));
    EXPECT_TRUE(event.Unsubscribe(fourth));
    // The listener left is the throwing one, whose token was not kept.
    EXPECT_EQ(event.listenerCount(), 1);
}

TEST_F(AdsPackageTest, ANewAppStartForgetsListenersAndAnswersOfTheLastOne) {
    Start();
    AdsPackage::ShowBanner(BannerPosition::Bottom);
    // The old engine is destroyed before the new one is built. Assigning straight away would
    // construct the second while the first was still alive.
    engine.reset();
    engine = std::make_unique<engine::Engine>();
    EXPECT_FALSE(AdsPackage::IsInitialised());
    EXPECT_EQ(AdsPackage::RewardedAdCompleted().listenerCount(), 0);
    EXPECT_TRUE(AdsPackage::Requests().empty());
    host = engine::GameObject::Create("Host");
    Start();
    Pump();
    // Two and not three: the banner asked for before the restart is not requested again.
    EXPECT_EQ(AdsPackage::Requests().size(), 2u);
    EXPECT_FALSE(AdsPackage::IsBannerVisible());
}

// --- On screen -------------------------------------------------------------------------------

TEST_F(AdsPackageTest, TheBannerShowsAtItsEdgeOnceLoadedAndHidesOrGoesOnRequest) {
    Start();
    AdsPackage::ShowBanner(BannerPosition::Bottom);
    EXPECT_FALSE(AdsPackage::IsBannerVisible()) << "not before it has loaded";
    Pump();
    ASSERT_TRUE(AdsPackage::IsBannerVisible());
    EXPECT_EQ(AdsPackage::bannerPosition(), BannerPosition::Bottom);
    engine::GameObject* banner = engine::GameObject::Find("Host/AdBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(AdsPackage::IsPackageObject(banner));
    auto* strip = engine::GameObject::Find("AdBanner/Strip")->GetComponent<engine::RectTransform>();
    EXPECT_EQ(strip->anchorMax().y, 0) << "anchored to the bottom edge";

    AdsPackage::HideBanner();
    EXPECT_FALSE(AdsPackage::IsBannerVisible());
    EXPECT_EQ(engine::GameObject::Find("Host/AdBanner"), nullptr);
    AdsPackage::ShowBanner(BannerPosition::Top);
    EXPECT_TRUE(AdsPackage::IsBannerVisible()) << "a hidden banner stays loaded";
    // Reads through the pointer taken before hiding, so hiding must keep the banner's objects
    // alive and showing must move the same strip to the other edge.
    EXPECT_EQ(strip->anchorMin().y, 1);

    size_t requests = AdsPackage::Requests().size();
    // The strip pointer belongs to the banner destroyed here, so nothing below may read it.
    AdsPackage::DestroyBanner();
    Frame();
    EXPECT_EQ(engine::GameObject::Find("Host/AdBanner"), nullptr);
    AdsPackage::ShowBanner(BannerPosition::Bottom);
    EXPECT_FALSE(AdsPackage::IsBannerVisible());
    EXPECT_EQ(AdsPackage::Requests().size(), requests + 1) << "a destroyed banner is loaded anew";
    Pump();
    EXPECT_TRUE(AdsPackage::IsBannerVisible());
}

// The overlay with the real input and UI systems: it takes the taps meant for the game below,
// counts down, ducks the music, and its close button ends the ad.
class AdsOverlayTest : public AdsPackageTest {
  protected:
    // The base set-up comes first because it creates the engine that the systems are added to. The
    // input system can be fetched only once the input and UI are installed. Ads are loaded at the
    // end, so each test can show one at once.
    void SetUp() override {
        AdsPackageTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        engine->AddSystem(engine::AudioSystem::CreateSilent());
        engine::InstallInputAndUI(*engine);
        input = engine->GetSystem<engine::InputSystem>();
        // The game's own UI: one button over the whole screen.
        engine::RectTransform* canvas = engine::RectTransform::Create("GameCanvas");
        canvas->gameObject()->AddComponent<engine::Canvas>();
        engine::RectTransform* area = engine::RectTransform::Create("GameButton", canvas->transform());
        area->StretchToParent();
        area->gameObject()->AddComponent<engine::Image>();
        area->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([this] { ++gameTaps; });
        Start();
        Pump();
    }
    // Press and release fall in separate frames, so one tap moves time on by two frames. With a
    // 1080 by 1920 screen, {540, 960} is the centre.
    void Tap(engine::Vec2 p) {
        input->InjectPress(p);
        Frame();
        input->InjectRelease(p);
        Frame();
    }
    engine::Vec2 CloseButtonCentre() {
        engine::GameObject* close = engine::GameObject::Find("AdOverlay/CloseButton");
        return close ? close->GetComponent<engine::RectTransform>()->screenCenter() : engine::Vec2{};
    }
    std::string Countdown() {
        engine::GameObject* go = engine::GameObject::Find("AdOverlay/Countdown");
        return go ? go->GetComponent<engine::Text>()->text : "<none>";
    }

    engine::InputSystem* input = nullptr;
    int gameTaps = 0;
};

TEST_F(AdsOverlayTest, ARewardedAdBlocksTheGameCountsDownAndPaysOnlyWhenWatchedToTheEnd) {
    // Proves that the game's button reacts before the ad is up; without this, an unchanged count
    // later would show nothing.
    Tap({540, 960});
    ASSERT_EQ(gameTaps, 1);

    AdsPackage::ShowRewarded();
    EXPECT_TRUE(engine::AudioSystem::IsDucked());
    EXPECT_EQ(Countdown(), "Reward in 5");
    Tap({540, 960});
    EXPECT_EQ(gameTaps, 1) << "the overlay takes the tap";
    Seconds(1.5f);
    // The tap's 2 frames and these 90 make about 1.53 seconds. 5 less 1.53 leaves 3.47, which is
    // shown rounded up as 4.
    EXPECT_EQ(Countdown(), "Reward in 4");

    Tap(CloseButtonCentre());
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    EXPECT_FALSE(engine::AudioSystem::IsDucked());
    EXPECT_EQ(engine::GameObject::Find("AdOverlay"), nullptr);
    // The tap ends the ad, but its event is raised a frame later, so heard is checked only after
    // one more frame.
    Frame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, "skipped");
    Tap({540, 960});
    EXPECT_EQ(gameTaps, 2) << "the game has its input back";
}

TEST_F(AdsOverlayTest, AnInterstitialsCloseButtonWorksOnlyAfterItsDelay) {
    AdsPackage::ShowInterstitial();
    EXPECT_EQ(Countdown(), "Close in 3");
    auto* close = engine::GameObject::Find("AdOverlay/CloseButton")->GetComponent<engine::Button>();
    EXPECT_FALSE(close->interactable);
    // The button is already there but not interactable, so this tap must neither close the ad nor
    // reach the game below.
    Tap(CloseButtonCentre());
    EXPECT_TRUE(AdsPackage::IsShowingFullScreen());
    // With the two frames of the tap, 182 frames have passed, just over the three-second delay.
    Seconds(3);
    EXPECT_EQ(Countdown(), "");
    EXPECT_TRUE(close->interactable);
    Tap(CloseButtonCentre());
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    Frame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, "interstitial");
    // Covers both taps: the refused one and the one that closed the ad. Neither fell through to
    // the game's full-screen button.
    EXPECT_EQ(gameTaps, 0);
}

}  // namespace

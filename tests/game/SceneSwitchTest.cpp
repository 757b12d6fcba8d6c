// Navigation: next level (wrapping after the last, pacing interstitials in both "FirstOpen"
// regimes, with the real ads facade), the navigation guard, and the keys.
#include "ShellFixture.h"
#include "engine/PlayerPrefs.h"
#include "game/CheckCollision.h"
#include "game/LevelSelector.h"
#include "game/SceneSwitch.h"
#include "plugin/OrvoPluginConfig.h"
#include "sdk/ads/AdsPackage.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

class SceneSwitchTest : public testsupport::ShellFixture {
  protected:
    /// A navigation component in the current scene (it goes with the scene).
    SceneSwitch* Nav() {
        auto* go = GameObject::Find("Test SceneSwitch");
        if (!go) go = engine::GameObject::Create("Test SceneSwitch");
        auto* s = go->GetComponent<SceneSwitch>();
        return s ? s : go->AddComponent<SceneSwitch>();
    }
    /// Presses next level and lets the play scene load.
    void Next() {
        Nav()->NextLevel();
        Frame();
    }
    void CloseAnyAd() {
        if (sdk::ads::AdsPackage::IsShowingFullScreen()) sdk::ads::AdsPackage::FinishAd();
        Frame(2);
    }
};

TEST_F(SceneSwitchTest, NextAfterTheLastLevelOpensLevelOne) {
    Start();
    LevelSelector::SELECTED_LEVEL = 60;
    Next();
    EXPECT_EQ(ActiveScene(), "PlayScene");
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 1);
    EXPECT_EQ(EventsNamed("Next Pressed"), std::vector<std::string>{"60"});
    EXPECT_EQ(EventsNamed("Level Started"), std::vector<std::string>{"1"});
}

TEST_F(SceneSwitchTest, LaterRunsAskOnEveryFifthPressAndKeepAskingWhileNoAdIsReady) {
    PlayerPrefs::SetInt("FirstOpen", 2);
    Start();
    // The first interstitial is ready one second after start; these presses come before that.
    std::vector<int> counts;
    for (int press = 1; press <= 6; ++press) {
        Nav()->NextLevel();
        counts.push_back(SceneSwitch::canShowAd);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 4, 4}));
    EXPECT_FALSE(sdk::ads::AdsPackage::IsShowingFullScreen());
    Frame(90);
    ASSERT_TRUE(sdk::ads::AdsPackage::IsInterstitialReady());
    Next();  // the seventh press finds an ad ready
    EXPECT_EQ(SceneSwitch::canShowAd, 0);
    EXPECT_EQ(sdk::ads::AdsPackage::ShownAd(), sdk::ads::AdFormat::Interstitial);
    CloseAnyAd();
    Frame(90);
    // Four presses count again; the fifth shows the next one.
    for (int press = 1; press <= 4; ++press) Next();
    EXPECT_EQ(SceneSwitch::canShowAd, 4);
    EXPECT_FALSE(sdk::ads::AdsPackage::IsShowingFullScreen());
    Next();
    EXPECT_EQ(SceneSwitch::canShowAd, 0);
    EXPECT_TRUE(sdk::ads::AdsPackage::IsShowingFullScreen());
}

TEST_F(SceneSwitchTest, TheAgreementRunWaitsForTenFinishedLevels) {
    Start();
    Tap("PrivacyPopUp/Panel/AgreeButton");
    ASSERT_EQ(PlayerPrefs::GetInt("FirstOpen"), 1);
    Frame(90);
    ASSERT_TRUE(sdk::ads::AdsPackage::IsInterstitialReady());
    for (int press = 1; press <= 8; ++press) Next();
    EXPECT_EQ(SceneSwitch::canShowAd, 0);
    EXPECT_FALSE(sdk::ads::AdsPackage::IsShowingFullScreen());
    EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen"), 1);

    // Ten finished levels (skips count too): the next press shows the run's first interstitial,
    // and from then on every fifth press asks.
    CheckCollision::GameCounter = 10;
    Next();
    EXPECT_TRUE(sdk::ads::AdsPackage::IsShowingFullScreen());
    EXPECT_EQ(PlayerPrefs::GetInt("FirstOpen"), 2);
    EXPECT_EQ(SceneSwitch::canShowAd, 0);
    CloseAnyAd();
    Next();
    EXPECT_EQ(SceneSwitch::canShowAd, 1);
}

TEST_F(SceneSwitchTest, TheGuardBlocksReplayAndBackButNotNext) {
    Start("PlayScene");
    SceneSwitch::Enabled = false;
    testsupport::LogCapture log;
    Nav()->ReplayLevel();
    Nav()->OpenLevel();
    Frame(2);
    EXPECT_EQ(ActiveScene(), "PlayScene");
    EXPECT_FALSE(log.Contains("Replay Level"));
    EXPECT_FALSE(log.Contains("Open level Pressed"));
    EXPECT_TRUE(EventsNamed("Level Replayed").empty());
    EXPECT_TRUE(EventsNamed("Back From Level").empty());
    Key(engine::KeyCode::Escape);
    EXPECT_EQ(ActiveScene(), "PlayScene");

    LevelSelector::SELECTED_LEVEL = 4;
    Next();
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 5);

    SceneSwitch::Enabled = true;
    Nav()->ReplayLevel();
    Frame();
    EXPECT_EQ(EventsNamed("Level Replayed"), std::vector<std::string>{"5"});
    Nav()->OpenLevel();
    Frame();
    EXPECT_EQ(ActiveScene(), "LevelScene");
    EXPECT_EQ(EventsNamed("Back From Level"), std::vector<std::string>{"5"});
}

TEST_F(SceneSwitchTest, EscapeGoesBackOneScreenAndRReplays) {
    PlayerPrefs::SetInt("FirstOpen", 2);
    Start("PlayScene");
    LevelSelector::SELECTED_LEVEL = 3;
    Key(engine::KeyCode::R);
    EXPECT_EQ(ActiveScene(), "PlayScene");
    EXPECT_EQ(EventsNamed("Level Replayed"), std::vector<std::string>{"3"});
    Key(engine::KeyCode::Escape);
    EXPECT_EQ(ActiveScene(), "LevelScene");
    Key(engine::KeyCode::Escape);
    EXPECT_EQ(ActiveScene(), "HomeScene");
    engine->LoadSceneNow("ShopScene");
    Frame(2);
    Key(engine::KeyCode::Escape);
    EXPECT_EQ(ActiveScene(), "HomeScene");
}

}  // namespace

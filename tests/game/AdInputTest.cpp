// A full-screen ad owns the input: the back key closes it as its close button does, and no key,
// wheel or tap reaches the play scene under it.
#include "ShellFixture.h"
#include "engine/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "game/CheckCollision.h"
#include "game/CoinsHandler.h"
#include "game/LevelInfo.h"
#include "game/SceneSwitch.h"
#include "sdk/ads/AdsPackage.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::KeyCode;
using sdk::ads::AdFormat;
using sdk::ads::AdsPackage;

namespace {

class AdInputTest : public testsupport::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        engine::PlayerPrefs::SetInt("FirstOpen", 2);
    }
    CheckCollision* Goal() { return CheckCollision::Instance.Get(); }
    void WaitUntil(bool (*ready)()) {
        for (int i = 0; i < 300 && !ready(); ++i) Frame();
        ASSERT_TRUE(ready());
    }
    void StartSkipAd() {
        WaitUntil(&AdsPackage::IsRewardedReady);
        Tap("Overlay/SkipCorner/SkipButton");
        ASSERT_EQ(AdsPackage::ShownAd(), AdFormat::Rewarded);
    }
};

TEST_F(AdInputTest, BackDuringASkipAdClosesItAndStaysInTheLevel) {
    Start("PlayScene");
    StartSkipAd();
    CheckCollision* goal = Goal();
    testsupport::LogCapture log;
    Key(KeyCode::R);  // replay: not under the ad
    EXPECT_EQ(AdsPackage::ShownAd(), AdFormat::Rewarded);
    EXPECT_EQ(Goal(), goal);
    Key(KeyCode::Escape);
    Frame(3);
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    EXPECT_EQ(ActiveScene(), "PlayScene");
    EXPECT_EQ(Goal(), goal);
    // The same result as the close button: an ad closed early skips nothing.
    EXPECT_EQ(log.Count("SkipLevel_NO Ad Failed"), 1);
    EXPECT_FALSE(LevelInfo::GetLevelInfo(1));
    // The back key works for the scene again once the ad has gone.
    Key(KeyCode::Escape);
    Frame();
    EXPECT_EQ(ActiveScene(), "LevelScene");
}

TEST_F(AdInputTest, BackDuringADoublingAdKeepsThePanelAndTheOffer) {
    Start("PlayScene");
    StartSkipAd();
    AdsPackage::FinishAd();
    Frame(60);
    ASSERT_TRUE(Goal()->VictoryScreen->activeSelf());
    WaitUntil(&AdsPackage::IsRewardedReady);
    Tap("VictoryScreen/Panel/RewardAdPanel/WatchAdButton");
    ASSERT_EQ(AdsPackage::ShownAd(), AdFormat::Rewarded);
    Key(KeyCode::Escape);
    Frame(3);
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    ASSERT_EQ(ActiveScene(), "PlayScene");
    EXPECT_TRUE(Goal()->RewardAdPanel->activeSelf());
    EXPECT_EQ(CoinsHandler::GetCoins(), 100);
}

TEST_F(AdInputTest, AnInterstitialClosesOnlyOnceItsCountHasRunOut) {
    Start("PlayScene");
    WaitUntil(&AdsPackage::IsInterstitialReady);
    SceneSwitch::canShowAd = SceneSwitch::kPressesBeforeAd;
    GameObject::Find("SceneSwitch")->GetComponent<SceneSwitch>()->NextLevel();
    Frame();
    ASSERT_EQ(AdsPackage::ShownAd(), AdFormat::Interstitial);
    ASSERT_EQ(ActiveScene(), "PlayScene");

    // During "Close in N" neither the close button nor the back key closes it, and the back key
    // does not reach the scene.
    Tap("AdOverlay/CloseButton");
    Key(KeyCode::Escape);
    EXPECT_EQ(AdsPackage::ShownAd(), AdFormat::Interstitial);
    EXPECT_EQ(ActiveScene(), "PlayScene");

    while (AdsPackage::ShownAdTime() < AdsPackage::settings().interstitialCloseDelay) Frame();
    Key(KeyCode::Escape);
    Frame();
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    EXPECT_EQ(ActiveScene(), "PlayScene");
}

TEST_F(AdInputTest, TheCloseButtonOfAnInterstitialWaitsForItsCount) {
    Start("PlayScene");
    WaitUntil(&AdsPackage::IsInterstitialReady);
    AdsPackage::ShowInterstitial();
    Frame();
    Tap("AdOverlay/CloseButton");
    EXPECT_EQ(AdsPackage::ShownAd(), AdFormat::Interstitial);
    while (AdsPackage::ShownAdTime() < AdsPackage::settings().interstitialCloseDelay) Frame();
    Tap("AdOverlay/CloseButton");
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
}

TEST_F(AdInputTest, TheWheelDoesNotZoomTheBoardUnderAnAd) {
    Start("PlayScene");
    engine::Camera* camera = engine::Camera::main();
    const float fov = camera->fieldOfView;
    WaitUntil(&AdsPackage::IsInterstitialReady);
    AdsPackage::ShowInterstitial();
    Frame();
    for (int i = 0; i < 5; ++i) {
        Input().InjectWheel(1);
        Frame();
    }
    EXPECT_FLOAT_EQ(camera->fieldOfView, fov);
}

}  // namespace

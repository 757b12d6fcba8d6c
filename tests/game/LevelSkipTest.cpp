// The rewarded-ad level skip during play and the coin doubling on the level-complete panel,
// through the real hub, ads facade and house-ad package.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/CoinsHandler.h"
#include "game/LevelInfo.h"
#include "game/SceneSwitch.h"
#include "sdk/ads/AdsPackage.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::PlayerPrefs;
using sdk::ads::AdsPackage;

namespace {

class LevelSkipTest : public ::testing::Test {
  protected:
    // Level 1 with the hub; the first rewarded ad loads in about a second.
    playtest::PlayRun run{1, true};

    void WaitForAd() {
        for (int i = 0; i < 300 && !AdsPackage::IsRewardedReady(); ++i) run.Frames(1);
        ASSERT_TRUE(AdsPackage::IsRewardedReady());
    }
    // Watches the shown ad to the end and lets the answer arrive.
    void Watch() {
        ASSERT_TRUE(AdsPackage::IsShowingFullScreen());
        AdsPackage::FinishAd();
        run.Frames(3);
    }
    bool OfferVisible() const {
        auto* offer = run.Goal()->RewardAdPanel.Get();
        return offer && offer->activeInHierarchy();
    }
    int StoredStars() const {
        auto level = LevelInfo::GetLevelInfo(1);
        return level ? level->stars : -1;
    }
};

// One app start per case: only one engine may exist at a time.
TEST(LevelSkipResultTest, SkipPaysAThreeStarResultAgainstTheEarlierRecord) {
    struct Case {
        int earlierStars;  // 0: never completed
        int gain;
        bool offer;
    } cases[] = {{0, 100, true}, {1, 75, true}, {2, 50, true}, {3, 0, false}};
    for (const auto& c : cases) {
        playtest::PlayRun fresh{1, true};
        if (c.earlierStars > 0) LevelInfo::SaveLevelInfo(Level{1, c.earlierStars, 0});
        for (int i = 0; i < 300 && !AdsPackage::IsRewardedReady(); ++i) fresh.Frames(1);
        fresh.Goal()->SkipLevel();
        AdsPackage::FinishAd();
        fresh.Seconds(1);  // answer, then the panel opens 0.25 s later
        auto level = LevelInfo::GetLevelInfo(1);
        ASSERT_TRUE(level) << c.earlierStars;
        EXPECT_EQ(level->stars, 3) << c.earlierStars;
        EXPECT_EQ(CoinsHandler::GetCoins(), c.gain) << c.earlierStars;
        EXPECT_EQ(fresh.Goal()->EARNED_COINS, c.gain) << c.earlierStars;
        EXPECT_EQ(fresh.Goal()->earnedStars, 3) << c.earlierStars;
        auto* offer = fresh.Goal()->RewardAdPanel.Get();
        EXPECT_EQ(offer && offer->activeInHierarchy(), c.offer) << c.earlierStars;
        EXPECT_EQ(PlayerPrefs::GetInt("LastLevel"), 2);
    }
}

TEST_F(LevelSkipTest, AdClosedEarlyChangesNothing) {
    WaitForAd();
    testsupport::LogCapture log;
    run.Goal()->SkipLevel();
    ASSERT_TRUE(AdsPackage::CloseAd());
    run.Frames(3);
    EXPECT_EQ(log.Count("SkipLevel_NO Ad Failed"), 1);
    EXPECT_EQ(StoredStars(), -1);
    EXPECT_EQ(CoinsHandler::GetCoins(), 0);
    EXPECT_FALSE(CheckCollision::IsGameOver);
}

TEST_F(LevelSkipTest, SkipDuringThePullInIsIgnored) {
    WaitForAd();
    testsupport::LogCapture log;
    SceneSwitch::Enabled = false;  // as while the striker glides into the target
    run.Goal()->SkipLevel();
    SceneSwitch::Enabled = true;
    EXPECT_EQ(log.Count("Exit"), 1);
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
}

TEST_F(LevelSkipTest, NoAdReadyMeansTheButtonDoesNothing) {
    // The first ad is still loading right after the scene starts.
    ASSERT_FALSE(AdsPackage::IsRewardedReady());
    run.Goal()->SkipLevel();
    run.Frames(3);
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    EXPECT_EQ(StoredStars(), -1);
}

TEST_F(LevelSkipTest, DoublingCreditsTheGainOnceAndHidesTheOffer) {
    WaitForAd();
    run.Goal()->SkipLevel();
    Watch();
    run.Seconds(1);
    ASSERT_EQ(CoinsHandler::GetCoins(), 100);
    ASSERT_TRUE(OfferVisible());

    WaitForAd();
    testsupport::LogCapture log;
    run.Goal()->ShowRewardAd();
    Watch();
    EXPECT_EQ(log.Count("Reward Ad Success"), 1);
    EXPECT_EQ(CoinsHandler::GetCoins(), 200);
    EXPECT_FALSE(OfferVisible());
}

TEST_F(LevelSkipTest, DoublingAdClosedEarlyKeepsTheOffer) {
    WaitForAd();
    run.Goal()->SkipLevel();
    Watch();
    run.Seconds(1);
    WaitForAd();
    run.Goal()->ShowRewardAd();
    ASSERT_TRUE(AdsPackage::CloseAd());
    run.Frames(3);
    EXPECT_EQ(CoinsHandler::GetCoins(), 100);
    EXPECT_TRUE(OfferVisible());
}

// After the doubling the panel says what it paid and the balance, in sight above the panel,
// counts up to the new value.
TEST_F(LevelSkipTest, DoublingShowsTheDoubledGainAndCountsTheBalanceUp) {
    WaitForAd();
    run.Goal()->SkipLevel();
    Watch();
    run.Seconds(2);
    ASSERT_EQ(CoinsHandler::GetCoins(), 100);
    auto counterText = [] {
        GameObject* counter = GameObject::FindWithTag("Coins");
        auto* text = counter ? counter->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : std::string("(no counter)");
    };
    EXPECT_EQ(counterText(), "100");

    WaitForAd();
    testsupport::LogCapture log;
    run.Goal()->ShowRewardAd();
    Watch();
    std::vector<std::string> shown;
    for (int i = 0; i < 90; ++i) {
        run.Frames(1);
        if (shown.empty() || shown.back() != counterText()) shown.push_back(counterText());
    }
    EXPECT_EQ(run.Goal()->ScoreText->text, "+200");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "200");
    EXPECT_GT(shown.size(), 5u) << "the balance counts up";
    EXPECT_FALSE(log.Contains("Coins Text not found"));
}

// The skip's answer and the striker's arrival can come in either order: the level completes once.
TEST_F(LevelSkipTest, SkipDuringARunningShotThatReachesTheTargetCompletesOnce) {
    WaitForAd();
    run.Shoot({0, -1});
    run.Goal()->SkipLevel();
    ASSERT_TRUE(AdsPackage::IsShowingFullScreen());
    // The ball rolls into the target while the ad plays.
    run.Body()->SetPosition(run.Goal()->transform()->position().xy());
    run.Frames(2);
    ASSERT_EQ(CheckCollision::GameCounter, 1);
    Watch();
    run.Seconds(2);
    EXPECT_EQ(CheckCollision::GameCounter, 1);
    EXPECT_EQ(StoredStars(), 3);
    EXPECT_EQ(CoinsHandler::GetCoins(), 100);
    EXPECT_EQ(PlayerPrefs::GetInt("LastLevel"), 2);
}

TEST_F(LevelSkipTest, SkipAfterTheStrikerGotInIsRefused) {
    WaitForAd();
    DragFromAnywhere::MovesCount = 2;
    run.Body()->SetPosition(run.Goal()->transform()->position().xy());
    run.Frames(1);
    run.Seconds(CheckCollision::kPullInTime + 0.05f);  // pulled in; the panel opens 0.25 s later
    ASSERT_TRUE(SceneSwitch::Enabled);
    ASSERT_FALSE(run.Goal()->VictoryScreen->activeSelf());
    run.Goal()->SkipLevel();
    EXPECT_FALSE(AdsPackage::IsShowingFullScreen());
    if (AdsPackage::IsShowingFullScreen()) Watch();
    run.Seconds(1);
    EXPECT_EQ(CheckCollision::GameCounter, 1);
    EXPECT_EQ(StoredStars(), 2);
    EXPECT_EQ(CoinsHandler::GetCoins(), 50);
    EXPECT_EQ(run.Goal()->earnedStars, 2);
}

}  // namespace

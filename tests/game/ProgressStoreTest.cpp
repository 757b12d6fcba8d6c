// Level records, the coin balance and the on-screen counter.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/CoinsHandler.h"
#include "game/LevelInfo.h"
#include "game/PrefsHandler.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::PlayerPrefs;

namespace {

// The stores under test are static and keep their data in PlayerPrefs, so a fresh file for each
// test is what separates the tests. The engine is there to hold the counter object.
class ProgressStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlayerPrefs::Close();
        PlayerPrefs::Open(dir.file("prefs.json"));
    }
    void TearDown() override { PlayerPrefs::Close(); }
    // Forgets memory and reads the file again, as a new app run would.
    void Reload() {
        // Closing drops the values held in memory, so whatever is read afterwards came from the
        // file.
        PlayerPrefs::Close();
        PlayerPrefs::Open(dir.file("prefs.json"));
    }
    // The tag is the one the play scene's counter carries. Tests that want a counter must call
    // this before they change the balance.
    engine::Text* MakeCounter() {
        auto* go = engine::GameObject::Create("CoinText");
        go->tag = "Coins";
        return go->AddComponent<engine::Text>();
    }
    testsupport::TempDir dir;
    engine::Engine engine;
};

TEST_F(ProgressStoreTest, RecordIsStoredAsCompactJsonAndSavedAtOnce) {
    LevelInfo::SaveLevelInfo(Level{4, 2, 0});
    Reload();
    // Comparing the raw string fixes the member order and the absence of spaces, which a parsed
    // comparison would miss.
    EXPECT_EQ(PlayerPrefs::GetString("Level4"), R"({"levelNo":4,"stars":2,"TotalCoins":0})");
    auto l = LevelInfo::GetLevelInfo(4);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->stars, 2);
    EXPECT_FALSE(LevelInfo::GetLevelInfo(3));
}

// With 1, 2 and 4 stored, the walk from level 1 ends at the missing 3, so the record of level 4 is
// not returned.
TEST_F(ProgressStoreTest, AllLevelInfoStopsAtTheFirstGap) {
    EXPECT_TRUE(LevelInfo::GetAllLevelInfo().empty());
    for (int n : {1, 2, 4}) LevelInfo::SaveLevelInfo(Level{n, 3, 0});
    auto all = LevelInfo::GetAllLevelInfo();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].levelNo, 1);
    EXPECT_EQ(all[1].levelNo, 2);
}

// Text that is not a JSON object counts as no record. Inside an object, a missing or wrongly typed
// star count reads as 0, and unknown members and member order do not matter.
TEST_F(ProgressStoreTest, DamagedRecordsReadAsAbsentAndMissingMembersAsZero) {
    struct Case {
        const char* stored;
        bool present;
        int stars;
    } cases[] = {
        {"not json", false, 0},
        {"[1,2,3]", false, 0},
        {R"({"levelNo":3})", true, 0},
        {R"({"levelNo":3,"stars":"two"})", true, 0},
        {R"({"stars":2,"levelNo":3,"extra":true})", true, 2},
    };
    for (const auto& c : cases) {
        PlayerPrefs::SetString("Level3", c.stored);
        auto l = LevelInfo::GetLevelInfo(3);
        EXPECT_EQ(static_cast<bool>(l), c.present) << c.stored;
        if (l) {
            EXPECT_EQ(l->stars, c.stars) << c.stored;
        }
    }
    PlayerPrefs::SetString("Level1", "{}");
    PlayerPrefs::SetString("Level2", "garbage");
    // An empty object is still a record, so level 1 counts. The garbage in level 2 ends the walk
    // there, although level 3 still holds the valid record of the last row.
    EXPECT_EQ(LevelInfo::GetAllLevelInfo().size(), 1u);
}

// Only 3 and 2 stars have their own value; anything else, even -1 or 4, pays 25.
TEST_F(ProgressStoreTest, StarValues) {
    struct Case {
        int stars, coins;
    } cases[] = {{3, 100}, {2, 50}, {1, 25}, {0, 25}, {-1, 25}, {4, 25}};
    for (auto c : cases) EXPECT_EQ(PrefsHandler::StarValue(c.stars), c.coins) << c.stars;
}

TEST_F(ProgressStoreTest, CanBuyAtTheEdgeOfTheBalance) {
    EXPECT_EQ(CoinsHandler::GetCoins(), 0);
    EXPECT_TRUE(CoinsHandler::CanBuy(0));
    EXPECT_FALSE(CoinsHandler::CanBuy(1));
    CoinsHandler::CreditCoins(300);
    EXPECT_TRUE(CoinsHandler::CanBuy(300));
    EXPECT_FALSE(CoinsHandler::CanBuy(301));
}

TEST_F(ProgressStoreTest, InitCoinsOnlyWritesWhenAbsent) {
    CoinsHandler::initCoins();
    // GetCoins also returns 0 when nothing is stored, so only the key shows that the write
    // happened.
    EXPECT_TRUE(PlayerPrefs::HasKey("Coins"));
    EXPECT_EQ(CoinsHandler::GetCoins(), 0);
    PlayerPrefs::SetInt("Coins", 70);
    CoinsHandler::initCoins();
    EXPECT_EQ(CoinsHandler::GetCoins(), 70);
}

TEST_F(ProgressStoreTest, CreditAndDebitPersistAndRefreshTheCounter) {
    auto* counter = MakeCounter();
    testsupport::LogCapture log;
    CoinsHandler::CreditCoins(125);
    EXPECT_EQ(counter->text, "125");
    // A wrong text is planted so that a credit of 0, which leaves the balance at 125, must still
    // rewrite it.
    counter->text = "stale";
    CoinsHandler::CreditCoins(0);  // same balance, still refreshed
    EXPECT_EQ(counter->text, "125");
    CoinsHandler::DebitCoins(125);
    EXPECT_EQ(counter->text, "0");
    EXPECT_EQ(log.Count("Reduce Coins = 125"), 1);
    CoinsHandler::CreditCoins(1000);
    Reload();
    EXPECT_EQ(CoinsHandler::GetCoins(), 1000);
}

TEST_F(ProgressStoreTest, BalanceDoesNotWrapAround) {
    PlayerPrefs::SetInt("Coins", std::numeric_limits<int>::max() - 10);
    // Only 10 below the largest int, a credit of 100 would overflow, so the balance stops at the
    // maximum.
    CoinsHandler::CreditCoins(100);
    EXPECT_EQ(CoinsHandler::GetCoins(), std::numeric_limits<int>::max());
}

// No counter is made here, so the refresh has nothing to write to: it logs once and leaves the
// balance alone.
TEST_F(ProgressStoreTest, UpdateScreenWithoutCounterOnlyLogs) {
    PlayerPrefs::SetInt("Coins", 40);
    testsupport::LogCapture log;
    CoinsHandler::UpdateScreen();
    EXPECT_EQ(log.Count("Coins Text not found"), 1);
    EXPECT_EQ(CoinsHandler::GetCoins(), 40);
}

}  // namespace

// A saved-progress file that cannot be written is told to the player once per run, on screen,
// whichever screen is on; a writable one never shows the notice.
#include <filesystem>

#include "ShellFixture.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/CheckCollision.h"
#include "game/SaveNotice.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

class SaveNoticeTest : public testsupport::ShellFixture {
  protected:
    // prefs.json is a folder: nothing can be written over it.
    void MakeUnwritable() {
        PlayerPrefs::Close();
        std::filesystem::create_directory(dir.file("prefs.json"));
        PlayerPrefs::Open(dir.file("prefs.json"));
        PlayerPrefs::SetInt("FirstOpen", 2);  // agreed in an earlier run
    }
    bool NoticeShown() {
        GameObject* panel = GameObject::Find("SaveNotice/Panel");
        return panel && panel->activeInHierarchy();
    }
};

TEST_F(SaveNoticeTest, AnUnwritableSaveIsToldOnceOnScreen) {
    MakeUnwritable();
    Start();  // the home screen stores "LastLevel": the first failed save
    ASSERT_GT(PlayerPrefs::FailedSaves(), 0);
    Frame();
    ASSERT_TRUE(NoticeShown());
    auto* message = GameObject::Find("SaveNotice/Panel/Message")->GetComponent<engine::Text>();
    EXPECT_EQ(message->text, SaveNotice::kMessage);

    // It stays over the next screen, then goes by itself.
    Tap("Home Canvas/PlayButton");
    ASSERT_EQ(ActiveScene(), "PlayScene");
    EXPECT_TRUE(NoticeShown());
    Frame(static_cast<int>(SaveNotice::kShownSeconds * 60));
    EXPECT_FALSE(NoticeShown());

    // Finishing a level fails to save again: the player has been told already.
    const int failures = PlayerPrefs::FailedSaves();
    CheckCollision::Instance->skipLevel = true;
    CheckCollision::Instance->OnGoal(nullptr);
    Frame(2);
    EXPECT_GT(PlayerPrefs::FailedSaves(), failures);
    EXPECT_FALSE(NoticeShown());
    // The progress is kept in memory for the rest of the run.
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 100);
}

TEST_F(SaveNoticeTest, ATapTakesTheNoticeAwayAndTheNextRunTellsAgain) {
    MakeUnwritable();
    Start();
    Frame();
    ASSERT_TRUE(NoticeShown());
    Tap("SaveNotice/Panel");
    EXPECT_FALSE(NoticeShown());
    Start();
    Frame();
    EXPECT_TRUE(NoticeShown());
}

TEST_F(SaveNoticeTest, AWritableSaveShowsNothing) {
    Start();
    Tap("PrivacyPopUp/Panel/AgreeButton");
    Tap("Home Canvas/PlayButton");
    Frame(30);
    EXPECT_EQ(PlayerPrefs::FailedSaves(), 0);
    EXPECT_FALSE(NoticeShown());
    EXPECT_NE(GameObject::Find("SaveNotice"), nullptr);
}

}  // namespace

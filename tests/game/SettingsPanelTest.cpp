// The settings cluster on the home screen: sprites tapped through the world picker, the slide
// that ignores taps while it runs, the two switches, and their survival across app starts.
#include "ShellFixture.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Screen.h"
#include "game/AudioHandler.h"
#include "game/SettingsController.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

class SettingsPanelTest : public testsupport::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        PlayerPrefs::SetInt("FirstOpen", 2);  // no privacy pop-up over the cluster
    }
    SettingsController* Settings() {
        return GameObject::Find("SettingsController")->GetComponent<SettingsController>();
    }
    engine::Vec3 Pos(const char* name) { return GameObject::Find(name)->transform()->position(); }
    /// Screen pixels from the window's top edge down to the object's position.
    float TopGap(const char* name) {
        return static_cast<float>(engine::Screen::height()) - ScreenPoint(GameObject::Find(name)).y;
    }
    std::string State(const char* name) {
        return GameObject::Find(name)->GetComponent<engine::Animator>()->currentState();
    }
};

TEST_F(SettingsPanelTest, FirstStartStoresBothSwitchesOnAndShowsThem) {
    Start();
    EXPECT_EQ(PlayerPrefs::GetString("MusicPref"), "On");
    EXPECT_EQ(PlayerPrefs::GetString("SfxPref"), "On");
    EXPECT_EQ(State("MusicButton"), "On");
    EXPECT_EQ(State("SfxButton"), "On");
}

TEST_F(SettingsPanelTest, StoredMusicOffMutesAndStopsTheMusicAtStart) {
    PlayerPrefs::SetString("MusicPref", "Off");
    Start();
    engine::AudioSource* music = AudioHandler::bgAudioSource.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->mute);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(State("MusicButton"), "Off");
}

TEST_F(SettingsPanelTest, TapsDuringTheSlideAreIgnoredAndBothButtonsReturnToTheMusicRest) {
    Start();
    const engine::Vec3 musicRest = Pos("MusicButton");
    // The sound-effect button starts somewhere else: it still comes back to the music's rest.
    GameObject::Find("SfxButton")->transform()->SetPosition({musicRest.x + 0.4f, musicRest.y + 0.3f, 0});

    Tap("SettingsButton");
    ASSERT_FALSE(Settings()->buttonClosed);
    // Mid-slide (well inside 0.6 s) the cluster ignores a tap on the settings button.
    Frame(10);
    Tap("SettingsButton");
    EXPECT_FALSE(Settings()->buttonClosed) << "a tap during the slide closed the panel";
    Frame(40);
    EXPECT_LT(Pos("MusicButton").y, musicRest.y - 1);
    EXPECT_LT(Pos("SfxButton").y, Pos("MusicButton").y);

    // After the slide the music button takes taps again.
    Tap("MusicButton");
    EXPECT_EQ(PlayerPrefs::GetString("MusicPref"), "Off");

    Tap("SettingsButton");
    EXPECT_TRUE(Settings()->buttonClosed);
    Frame(40);
    for (const char* name : {"MusicButton", "SfxButton"}) {
        EXPECT_NEAR(Pos(name).x, musicRest.x, 1e-4) << name;
        EXPECT_NEAR(Pos(name).y, musicRest.y, 1e-4) << name;
    }
}

TEST_F(SettingsPanelTest, MusicSwitchesAtOnceAndEffectsToggleFromAnyValue) {
    Start();
    SettingsController* s = Settings();
    engine::AudioSource* music = AudioHandler::bgAudioSource.Get();
    ASSERT_NE(music, nullptr);
    s->MusicPressed();
    EXPECT_TRUE(music->mute);
    EXPECT_FALSE(music->isPlaying());
    s->MusicPressed();
    Frame();
    EXPECT_FALSE(music->mute);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->volume(), 1.f, 1e-3) << "switching on plays at the current volume, without a fade";
    EXPECT_EQ(PlayerPrefs::GetString("MusicPref"), "On");

    struct Case {
        const char* stored;
        const char* next;
    } cases[] = {{"On", "Off"}, {"Off", "On"}, {"garbage", "On"}};
    for (const auto& c : cases) {
        PlayerPrefs::SetString("SfxPref", c.stored);
        s->SfxPressed();
        EXPECT_EQ(PlayerPrefs::GetString("SfxPref"), c.next) << c.stored;
        Frame();
        EXPECT_EQ(State("SfxButton"), c.next) << c.stored;
    }
}

// The cluster sits in the top-left corner beside the top row, which is anchored to the top: on a
// window taller than the design it keeps its distance from the top edge, open or closed, glow
// included, and follows a resize in either direction, still taking taps where it is drawn.
TEST_F(SettingsPanelTest, TheClusterKeepsItsDistanceFromTheTopOnTallWindows) {
    struct Case {
        int width, tallHeight;
    };
    const Case cases[] = {{540, 1170}, {1080, 2340}, {720, 1600}};
    for (const Case& c : cases) {
        const int designHeight = c.width * 16 / 9;
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.tallHeight);
        Start("HomeScene", c.width, designHeight);
        const float gear = TopGap("SettingsButton"), rate = TopGap("RateUsButton");
        Tap("SettingsButton");
        Frame(60);
        const float music = TopGap("MusicButton"), sfx = TopGap("SfxButton"), glow = TopGap("SettingsBg");

        Start("HomeScene", c.width, c.tallHeight);
        EXPECT_NEAR(TopGap("SettingsButton"), gear, 1) << where;
        EXPECT_NEAR(TopGap("RateUsButton"), rate, 1) << where;
        Tap("SettingsButton");
        ASSERT_FALSE(Settings()->buttonClosed) << where << ": the settings button missed the tap";
        Frame(60);
        EXPECT_NEAR(TopGap("MusicButton"), music, 1) << where;
        EXPECT_NEAR(TopGap("SfxButton"), sfx, 1) << where;
        EXPECT_NEAR(TopGap("SettingsBg"), glow, 1) << where;

        // Resized to the design while open, then closed there: the buttons rest behind the gear.
        engine::Screen::SetSize(c.width, designHeight);
        Frame(2);
        EXPECT_NEAR(TopGap("SettingsButton"), gear, 1) << where << " resized";
        EXPECT_NEAR(TopGap("MusicButton"), music, 1) << where << " resized";
        EXPECT_NEAR(TopGap("SettingsBg"), glow, 1) << where << " resized";
        Tap("SettingsButton");
        ASSERT_TRUE(Settings()->buttonClosed) << where << " resized: the settings button missed the tap";
        Frame(60);
        for (const char* name : {"MusicButton", "SfxButton", "AccessibilityButton"})
            EXPECT_NEAR(TopGap(name), gear, 1) << where << " resized: " << name;

        // And tall again, closed.
        engine::Screen::SetSize(c.width, c.tallHeight);
        Frame(2);
        for (const char* name : {"SettingsButton", "MusicButton", "SfxButton"})
            EXPECT_NEAR(TopGap(name), gear, 1) << where << " tall again: " << name;
        EXPECT_NEAR(TopGap("RateUsButton"), rate, 1) << where << " tall again";
    }
}

}  // namespace

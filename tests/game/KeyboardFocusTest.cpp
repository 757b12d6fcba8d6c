// Playing the shell and a level without a pointer: the focus goes only where a tap would reach,
// Tab and the arrows move it, Return presses, the page strip turns at its edges, and in play the
// arrows and Space aim and shoot.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "ShellFixture.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/ui/FocusNavigator.h"
#include "game/AudioHandler.h"
#include "game/DragFromAnywhere.h"
#include "game/KeyboardShot.h"
#include "game/Level.h"
#include "game/LevelInfo.h"

using engine::GameObject;
using engine::KeyCode;

namespace {

class KeyboardFocusTest : public testsupport::ShellFixture {
  protected:
    engine::FocusNavigator& Nav() { return *engine->GetSystem<engine::FocusNavigator>(); }
    std::string Focused() {
        GameObject* go = Nav().focused();
        return Nav().focusVisible() && go ? go->name : "";
    }
    std::vector<std::string> CandidateNames() {
        std::vector<std::string> out;
        for (const auto& c : Nav().Candidates()) out.push_back(c.object->name);
        return out;
    }
    bool Has(const std::string& name) {
        auto names = CandidateNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void ShiftTab() {
        Input().InjectKey(KeyCode::LeftShift, true);
        Key(KeyCode::Tab);
        Input().InjectKey(KeyCode::LeftShift, false);
        Frame();
    }
    void Hold(KeyCode key, int frames) {
        Input().InjectKey(key, true);
        Frame(frames);
        Input().InjectKey(key, false);
        Frame();
    }
};

TEST_F(KeyboardFocusTest, OnTheHomeScreenTheFocusGoesWhereATapWouldReach) {
    Start();
    // The privacy pop-up is modal: only its two controls take the focus.
    EXPECT_EQ(CandidateNames(), (std::vector<std::string>{"PrivacyPolicyLink", "AgreeButton"}));
    EXPECT_EQ(Focused(), "");
    Key(KeyCode::Tab);  // the first key shows the focus and does nothing else
    EXPECT_EQ(Focused(), "PrivacyPolicyLink");
    Key(KeyCode::Tab);
    EXPECT_EQ(Focused(), "AgreeButton");
    Key(KeyCode::Tab);  // wraps
    EXPECT_EQ(Focused(), "PrivacyPolicyLink");
    ShiftTab();
    EXPECT_EQ(Focused(), "AgreeButton");
    Key(KeyCode::Return);
    Frame(10);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstOpen"), 1);
    // The pop-up is gone; the nearest control of the home screen has the focus.
    EXPECT_FALSE(Has("AgreeButton"));
    EXPECT_EQ(Focused(), "PlayButton");

    // The settings cluster: the world sprites take the focus too; the slid buttons only once the
    // slide is over, when their colliders take taps again.
    EXPECT_TRUE(Has("SettingsButton"));
    EXPECT_FALSE(Has("MusicButton"));  // under the settings button, which takes the tap
    ASSERT_TRUE(Nav().Focus(GameObject::Find("SettingsButton")));
    Key(KeyCode::Space);
    EXPECT_FALSE(Has("MusicButton"));
    EXPECT_FALSE(Has("SettingsButton"));
    Frame(45);
    EXPECT_TRUE(Has("MusicButton"));
    EXPECT_TRUE(Has("SfxButton"));
    Key(KeyCode::DownArrow);  // the music button lies below the settings button
    EXPECT_EQ(Focused(), "MusicButton");
    Key(KeyCode::Return);
    EXPECT_EQ(engine::PlayerPrefs::GetString("MusicPref"), "Off");

    // A real mouse press hands the screen back to the pointer.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    engine->DispatchEvent(press);
    Frame();
    EXPECT_EQ(Focused(), "");
}

TEST_F(KeyboardFocusTest, TheArrowsTurnTheLevelPageAtItsEdge) {
    for (int n = 1; n <= 40; ++n) LevelInfo::SaveLevelInfo(Level{n, 3, 100});
    engine::PlayerPrefs::SetInt("FirstOpen", 1);
    Start("LevelScene");
    Key(KeyCode::Return);
    ASSERT_NE(Focused(), "");
    EXPECT_EQ(AudioHandler::LevelLastPage, 1);
    auto levelOf = [&] {
        const std::string name = Focused();
        return name.rfind("Level ", 0) == 0 ? std::stoi(name.substr(6)) : 0;
    };
    int lastOnPage1 = 0;
    for (int i = 0; i < 12 && AudioHandler::LevelLastPage == 1; ++i) {
        lastOnPage1 = std::max(lastOnPage1, levelOf());
        Key(KeyCode::RightArrow);
    }
    ASSERT_EQ(AudioHandler::LevelLastPage, 2);
    Frame(30);  // the glide
    EXPECT_GT(levelOf(), lastOnPage1) << Focused();
    // At the left edge of page 2 the page turns back.
    for (int i = 0; i < 12 && AudioHandler::LevelLastPage == 2; ++i) Key(KeyCode::LeftArrow);
    EXPECT_EQ(AudioHandler::LevelLastPage, 1);
}

TEST_F(KeyboardFocusTest, InPlayTheArrowsAimAndSpaceShootsWhereTheArrowPoints) {
    engine::PlayerPrefs::SetInt("FirstOpen", 1);
    Start("PlayScene");
    auto* shot = GameObject::Find("InputArea")->GetComponent<KeyboardShot>();
    ASSERT_NE(shot, nullptr);
    GameObject* striker = GameObject::FindWithTag("Striker");

    // Space is the board's: it shows the aim, towards the target (straight up in level 1).
    Key(KeyCode::Space);
    EXPECT_EQ(Focused(), "");
    EXPECT_TRUE(DragFromAnywhere::isDragged);
    EXPECT_NEAR(shot->angle, 90, 1);
    // Tab shows the focus on the in-play buttons; an arrow gives the keys back to the aim.
    Key(KeyCode::Tab);
    EXPECT_NE(Focused(), "");
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(Focused(), "");
    // Left held for a second: a quarter turn (and the frame of the arrow above).
    Hold(KeyCode::LeftArrow, 60);
    EXPECT_NEAR(shot->angle, 180, 4);
    Hold(KeyCode::DownArrow, 120);
    EXPECT_FLOAT_EQ(shot->power, KeyboardShot::kMinPower);
    Hold(KeyCode::UpArrow, 60);
    EXPECT_NEAR(shot->power, 0.55f, 0.02f);

    Key(KeyCode::Space);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    Frame(2);  // the force acts in the next physics step
    engine::Vec2 v = striker->GetComponent<engine::Rigidbody2D>()->velocity();
    ASSERT_GT(v.magnitude(), 0.1f);
    EXPECT_NEAR(std::remainder(std::atan2(v.y, v.x) * 57.29578f - shot->angle, 360.f), 0, 3) << shot->angle;
    // During the shot the keys aim nothing.
    Key(KeyCode::Space);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_FALSE(DragFromAnywhere::isDragged);
}

}  // namespace

// Whole app starts of the game shell: the URL opener behind the guard, settings kept across restarts, and a first
// run played from an input script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "game/AudioHandler.h"
#include "game/LevelSelector.h"
#include "game/SettingsController.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Each test passes its own temporary folder as the data folder, where the preferences live, so
// tests can't see each other's settings. Two sessions given the same folder act as one
// installation that is started twice.
app::Options Headless(const testsupport::TempDir& dir) {
    app::Options o;
    o.headless = true;
    o.dataDir = dir.str();
    o.logLevel = engine::LogLevel::Warning;
    return o;
}

TEST(ShellUrlGuard, TheAppInstallsTheGuard) {
    testsupport::TempDir dir;
    app::AppSession session(Headless(dir));
    ASSERT_TRUE(session.ok()) << session.error();
    // Capturing begins after start-up, so the lines checked below come from the OpenURL calls.
    testsupport::LogCapture log;
    engine::Application::OpenURL("file:///etc/passwd");
    EXPECT_TRUE(log.Contains("OpenURL refused 'file:///etc/passwd'"));
    engine::Application::OpenURL("javascript:alert(1)");
    EXPECT_TRUE(log.Contains("OpenURL refused 'javascript:alert(1)'"));
    // An accepted address gets past the guard and is then logged instead of opened because the run
    // is headless, so the two outcomes differ by message.
    engine::Application::OpenURL("market://details?id=io.kestrun.game");
    EXPECT_TRUE(log.Contains("OpenURL (headless run, not opened): market://details?id=io.kestrun.game"));
}

TEST(ShellRestart, SettingsSurviveARestart) {
    testsupport::TempDir dir;
    {
        // The inner scope destroys this session before the second is built on the same folder.
        // Without it both would be alive at once and nothing would have restarted.
        app::AppSession session(Headless(dir));
        ASSERT_TRUE(session.ok()) << session.error();
        session.Step(2);
        auto* settings = engine::GameObject::Find("SettingsController")->GetComponent<SettingsController>();
        settings->MusicPressed();
        settings->SfxPressed();
        session.Step(2);
    }
    app::AppSession again(Headless(dir));
    ASSERT_TRUE(again.ok()) << again.error();
    again.Step(2);
    // The restart is checked in three places: the stored strings, the music source that must stay
    // quiet, and the button's animator, which must show the same state.
    EXPECT_EQ(engine::PlayerPrefs::GetString("MusicPref"), "Off");
    EXPECT_EQ(engine::PlayerPrefs::GetString("SfxPref"), "Off");
    auto* music = AudioHandler::bgAudioSource.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->isPlaying());
    auto* button = engine::GameObject::Find("MusicButton")->GetComponent<engine::Animator>();
    EXPECT_EQ(button->currentState(), "Off");
}

TEST(ShellFirstRun, AFirstRunFromTheScript) {
    testsupport::TempDir dir;
    app::Options o = Headless(dir);
    o.scriptFile = std::string(KESTRUN_RESOURCE_DIR) + "/scripts/shell-first-run.txt";
    app::AppSession session(o);
    ASSERT_TRUE(session.ok()) << session.error();
    testsupport::LogCapture log;
    std::vector<std::string> scenes;
    std::vector<int> levels;
    // Stepping one frame at a time lets the loop see each change of active scene. A name is stored
    // only when it differs from the last one, so HomeScene can appear three times, but reloading
    // the same scene adds nothing.
    for (int i = 0; i < 1200; ++i) {
        session.Step();
        const std::string& name = session.engine().activeScene()->name();
        if (scenes.empty() || scenes.back() != name) {
            scenes.push_back(name);
            // The selected level is static and later choices overwrite it, so it is copied on the
            // frame PlayScene first shows up.
            if (name == "PlayScene") levels.push_back(LevelSelector::SELECTED_LEVEL);
        }
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"HomeScene", "PlayScene", "LevelScene", "HomeScene",
                                                "ShopScene", "HomeScene", "PlayScene"}));
    EXPECT_FALSE(log.Contains("skipped")) << "a script target was missing";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FirstOpen"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Purchased_Striker"), "-Striker2_100");
    EXPECT_EQ(engine::PlayerPrefs::GetString("Selected_Striker"), "Striker2_100");
    // The default of -1 tells a stored balance of 0 from a key that was never written.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LastLevel"), 2);
    // front() on an empty vector is undefined, so the test stops here if PlayScene was never
    // reached.
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), 1);
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 2);
    auto* striker = engine::GameObject::FindWithTag("Striker")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(striker->sprite->name, "Striker2_100");
}

}  // namespace

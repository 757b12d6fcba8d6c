// The sound component: effect names, the two switches, the music fade and the single instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSystem.h"
#include "game/AudioFadeController.h"
#include "game/AudioHandler.h"
#include "support/TempDir.h"

using engine::AudioSource;
using engine::PlayerPrefs;

namespace {

// Engine::Frame is given this fixed step throughout, so durations turn into exact frame counts: a
// 0.5 s fade takes 30 frames and a 2.5 s one 150.
constexpr float kFrame = 1.f / 60.f;
// Each name is used as a wav file name, as the argument of PlaySfx and as the expected clip name,
// so its spelling and case must match what the handler looks for.
const char* const kEffectNames[] = {"Shoot",    "Back",    "Select",  "Play",     "LevelComplete",
                                    "Electric", "PowerUp", "WallHit", "CoinTrail"};

// An empty behaviour to run fades on. Its runningRoutineCount covers just the fade under test,
// apart from any routine of the handler itself.
class Host : public engine::Behaviour {};

// SetUp writes the clips and starts with an empty store, NewAppStart builds an engine with its two
// scenes, and Launch loads the first scene and runs Start. Preferences and musicPlaysOnAwake have
// to be set before Launch, because they take effect while the scene is built and started.
class AudioHandlerTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    bool musicPlaysOnAwake = true;

    void SetUp() override {
        // Every generated sound, one second of quiet noise each.
        std::filesystem::create_directories(dir.path() / "audio");
        std::vector<std::int16_t> samples(8000, 100);
        auto wav = engine::AudioClip::EncodeWav(samples, 1, 8000);
        std::vector<std::string> names(std::begin(kEffectNames), std::end(kEffectNames));
        names.push_back("Music");
        // The temporary stream closes at the end of its statement, so each file is complete on
        // disk before an engine can load it.
        for (auto& n : names)
            std::ofstream(dir.file("audio/" + n + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(wav.data()), wav.size());
        engine::Application::SetGeneratedPath(dir.str());
        PlayerPrefs::Close();  // an empty store in memory
        NewAppStart();
    }
    void TearDown() override {
        // The engine goes first, so its objects are torn down while the store and the generated
        // path they were built with are still in place.
        engine.reset();
        PlayerPrefs::Close();
        engine::Application::SetGeneratedPath("");
    }

    void NewAppStart() {
        // Without this reset the assignment below would construct the new engine while the old one
        // was still alive, and the two would overlap.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine->AddSystem(engine::AudioSystem::CreateSilent());
        for (const char* scene : {"HomeScene", "LevelScene"})
            engine->RegisterScene(scene, [this](engine::Scene& s) {
                engine::GameObject* go = AudioHandler::CreateObject(s);
                // Source 0 is the music. This overrides what CreateObject chose, and the member is
                // read through the captured this when the scene is built, so a test can still
                // change it after NewAppStart.
                go->GetComponents<AudioSource>()[0]->playOnAwake = musicPlaysOnAwake;
                s.CreateGameObject("Main Camera");
            });
    }
    // Loads the first scene and runs its first frame (Start).
    void Launch() {
        engine->LoadSceneNow("HomeScene");
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kFrame);
    }
    AudioHandler* handler() { return AudioHandler::Instance.Get(); }
    AudioSource* music() { return AudioHandler::bgAudioSource.Get(); }
    AudioSource* sfx() { return AudioHandler::sfxAudioSource.Get(); }
    // Reads the newest voice, which is the last in the list. Gives an empty string when nothing
    // sounds.
    std::string LastOneShot() {
        auto& v = sfx()->voices();
        return v.empty() ? "" : v.back().clip->name();
    }
    int AudioHandlerObjects() {
        int n = 0;
        // Walks all loaded scenes, not just the active one, because the handler's object outlives
        // the scene that created it.
        for (engine::Scene* s : engine->loadedScenes())
            for (engine::GameObject* go : s->AllObjects()) n += go->name == "AudioHandler";
        return n;
    }
};

TEST_F(AudioHandlerTest, StartsWithItsSourcesInOrderAndPageOne) {
    // A value other than 1, so that the check at the end proves the launch reset it.
    AudioHandler::LevelLastPage = 7;
    Launch();
    ASSERT_TRUE(handler());
    auto sources = handler()->gameObject()->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(music(), sources[0]);
    EXPECT_EQ(sfx(), sources[1]);
    EXPECT_TRUE(music()->loop);
    EXPECT_EQ(music()->group, engine::AudioGroup::Music);
    EXPECT_EQ(AudioHandler::LevelLastPage, 1);
    ASSERT_TRUE(handler()->shootClip);
    EXPECT_EQ(handler()->coinTrail->name(), "CoinTrail");
}

TEST_F(AudioHandlerTest, EveryEffectPlaysItsClipOnceUnlessEffectsAreOff) {
    // The empty string stands for an absent preference here, as it is not stored. The lower-case
    // "off" still plays, because only the exact "Off" silences the effects.
    for (const char* pref : {"", "On", "Off", "off"}) {
        SCOPED_TRACE(std::string("SfxPref=") + pref);
        PlayerPrefs::DeleteAll();
        if (*pref) PlayerPrefs::SetString("SfxPref", pref);
        NewAppStart();
        Launch();
        const bool off = std::string(pref) == "Off";
        size_t count = 0;
        for (const char* name : kEffectNames) {
            // 0.3 is a marker: a call that gets past the switch puts the volume back to 1, and one
            // that is refused leaves 0.3.
            sfx()->SetVolume(0.3f);
            handler()->PlaySfx(name);
            if (off) {
                EXPECT_TRUE(sfx()->voices().empty()) << name;
                EXPECT_FLOAT_EQ(sfx()->volume(), 0.3f);
            } else {
                // No frame runs between the calls, so no voice can finish and the count climbs
                // from 1 to 9.
                EXPECT_EQ(sfx()->voices().size(), ++count) << name;  // one-shots overlap
                EXPECT_EQ(LastOneShot(), name);
                EXPECT_TRUE(sfx()->voices().back().oneShot);
                EXPECT_FLOAT_EQ(sfx()->volume(), 1.0f);
            }
        }
        EXPECT_TRUE(music()->isPlaying());  // effects never touch the music
    }
}

TEST_F(AudioHandlerTest, StopAllStopsTheEffectsUnlessEffectsAreOff) {
    Launch();
    handler()->PlaySfx("Shoot");
    handler()->PlaySfx("StopAll");
    EXPECT_FALSE(sfx()->isPlaying());
    EXPECT_TRUE(music()->isPlaying());

    handler()->PlaySfx("WallHit");
    // Changed between two calls on the same handler: the switch is read on each call, so this
    // StopAll is ignored and WallHit keeps sounding.
    PlayerPrefs::SetString("SfxPref", "Off");
    handler()->PlaySfx("StopAll");
    EXPECT_TRUE(sfx()->isPlaying());
}

TEST_F(AudioHandlerTest, NamesMatchExactlyOtherwiseOnlyTheVolumeIsReset) {
    Launch();
    // "Music" has a wav file but is not an effect, and "coinTrail" is the handler's member name
    // rather than the effect's.
    for (const char* name : {"shoot", "SHOOT", "Shoot ", " Shoot", "", "stopall", "Music", "coinTrail"}) {
        sfx()->SetVolume(0.3f);
        handler()->PlaySfx(name);
        EXPECT_TRUE(sfx()->voices().empty()) << '"' << name << '"';
        EXPECT_FLOAT_EQ(sfx()->volume(), 1.0f) << '"' << name << '"';
    }
}

// Music is stricter than the effects: once a value is stored, only the exact "On" lets it play, so
// both "off" and a stored empty string stop it.
TEST_F(AudioHandlerTest, MusicFollowsTheStoredSwitchAtStart) {
    struct Case {
        const char* pref;  // nullptr: absent
        bool playsOnAwake;
        bool playingAfterStart;
    } cases[] = {
        {nullptr, true, true},    // first run: the music plays by itself
        {nullptr, false, false},  // absent: neither started nor stopped
        {"On", false, true},      // fades in
        {"Off", true, false},    {"off", true, false}, {"", true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string("MusicPref=") + (c.pref ? c.pref : "(absent)") +
                     " playOnAwake=" + (c.playsOnAwake ? "yes" : "no"));
        PlayerPrefs::DeleteAll();
        if (c.pref) PlayerPrefs::SetString("MusicPref", c.pref);
        musicPlaysOnAwake = c.playsOnAwake;
        NewAppStart();
        Launch();
        EXPECT_EQ(music()->isPlaying(), c.playingAfterStart);
        // A fade would have left the volume at 1/150 after this first frame, so a full 1 shows
        // that none was started.
        if (!c.pref && c.playsOnAwake) {
            EXPECT_FLOAT_EQ(music()->volume(), 1.0f);
            EXPECT_NEAR(music()->time(), kFrame, 1e-5f);  // not restarted by Start
        }
    }
}

// The object as the game builds it: switched-off music does not sound even before Start.
TEST_F(AudioHandlerTest, TheBuiltMusicSourcePlaysByItselfOnlyOnTheFirstRun) {
    struct Case {
        const char* pref;  // nullptr: absent
        bool playingBeforeStart;
        bool playingAfterStart;
    } cases[] = {{nullptr, true, true}, {"On", false, true}, {"Off", false, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.pref ? c.pref : "(absent)");
        PlayerPrefs::DeleteAll();
        if (c.pref) PlayerPrefs::SetString("MusicPref", c.pref);
        engine.reset();
        // Built by hand rather than with NewAppStart, whose scene builder would overwrite the
        // playOnAwake that CreateObject derives from the preference.
        engine = std::make_unique<engine::Engine>();
        engine->AddSystem(engine::AudioSystem::CreateSilent());
        engine->RegisterScene("HomeScene", [](engine::Scene& s) { AudioHandler::CreateObject(s); });
        engine->LoadSceneNow("HomeScene");
        auto* source = engine::GameObject::Find("AudioHandler")->GetComponents<AudioSource>()[0];
        // Checked after the load but before any frame, so Start has not run yet. With "On" the
        // source is still silent here, and it is Start that begins the fade.
        EXPECT_EQ(source->isPlaying(), c.playingBeforeStart);
        Frames(1);
        EXPECT_EQ(music()->isPlaying(), c.playingAfterStart);
    }
}

TEST_F(AudioHandlerTest, TheMusicFadesInOverAboutOneHundredFiftyFramesThenHoldsOne) {
    PlayerPrefs::SetString("MusicPref", "On");
    Launch();  // frame 1: the fade's first step
    EXPECT_TRUE(music()->isPlaying());
    EXPECT_NEAR(music()->volume(), 1.f / 150.f, 1e-6f);
    // Starts at 1 because Launch has already run the first step. The limit of 400 ends the loop if
    // the volume never reaches 1.
    int frames = 1;
    float last = music()->volume();
    while (music()->volume() < 1.0f && frames < 400) {
        Frames(1);
        ++frames;
        if (music()->volume() < 1.0f) {  // the last step is cut at 1
            EXPECT_NEAR(music()->volume() - last, 1.f / 150.f, 1e-4f);
        }
        last = music()->volume();
    }
    // 150 steps of 1/150 add up to 1, with one frame either way for float rounding.
    EXPECT_GE(frames, 149);
    EXPECT_LE(frames, 151);
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        ASSERT_EQ(music()->volume(), 1.0f);
    }
    // The routine has ended, rather than going on writing 1 each frame.
    EXPECT_EQ(handler()->runningRoutineCount(), 0);
}

TEST_F(AudioHandlerTest, FadeOutTakesItsTimeThenStopsAndRestoresTheVolume) {
    Launch();
    auto* host = engine->activeScene()->CreateGameObject("host")->AddComponent<Host>();
    music()->SetVolume(0.8f);
    host->StartRoutine(AudioFadeController::FadeOut(music(), 0.5f));
    // Each step takes 0.8 / 30 off the volume, so 15 steps leave 0.4.
    Frames(14);  // with the step in the starting frame: 15 of the 30 steps
    EXPECT_NEAR(music()->volume(), 0.4f, 1e-3f);
    EXPECT_TRUE(music()->isPlaying());
    // Makes 32 steps in all, just past the 30 the fade needs, so the stop and the restored volume
    // are both visible.
    Frames(17);
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_FLOAT_EQ(music()->volume(), 0.8f);
}

TEST_F(AudioHandlerTest, FadeOutOfASilentSourceStopsItAtOnce) {
    Launch();
    auto* host = engine->activeScene()->CreateGameObject("host")->AddComponent<Host>();
    music()->SetVolume(0);
    host->StartRoutine(AudioFadeController::FadeOut(music(), 0.5f));
    // No frame has run since StartRoutine: with nothing to fade, the routine finishes inside that
    // call.
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_EQ(music()->volume(), 0);
    EXPECT_EQ(host->runningRoutineCount(), 0);
}

TEST_F(AudioHandlerTest, AFadeOfADestroyedSourceEndsQuietly) {
    Launch();
    auto* host = engine->activeScene()->CreateGameObject("host")->AddComponent<Host>();
    auto* doomed = host->gameObject()->AddComponent<AudioSource>();
    doomed->clip = handler()->shootClip;
    host->StartRoutine(AudioFadeController::FadeIn(doomed, 0.5f));
    // Only the component is destroyed. The host lives on, so the fade has to notice by itself that
    // its source has gone and end.
    engine::Object::Destroy(doomed);
    Frames(3);
    EXPECT_EQ(host->runningRoutineCount(), 0);
}

TEST_F(AudioHandlerTest, ASecondHandlerDestroysItsOwnObjectAndChangesNothing) {
    Launch();
    AudioHandler* first = handler();
    AudioSource* firstMusic = music();
    // Differs from the 1 set at launch, so a reset by the second handler would show.
    AudioHandler::LevelLastPage = 4;
    Frames(30);
    engine::SceneManager::LoadScene("LevelScene");  // its builder makes another AudioHandler
    Frames(2);
    EXPECT_EQ(handler(), first);
    EXPECT_EQ(music(), firstMusic);
    EXPECT_EQ(AudioHandler::LevelLastPage, 4);
    EXPECT_EQ(AudioHandlerObjects(), 1);
    EXPECT_EQ(engine->activeScene()->name(), "LevelScene");
    EXPECT_TRUE(firstMusic->isPlaying());
    // 1 + 30 + 2 frames is 0.55 s, still inside the one-second clip, so the time has not wrapped
    // round.
    EXPECT_NEAR(firstMusic->time(), 33 * kFrame, 1e-4f);  // playing since the first build: not restarted
}

TEST_F(AudioHandlerTest, PauseMusicActsOnlyWhenMusicIsOn) {
    Launch();
    // An absent preference does not count as on here, even though the music is playing.
    handler()->PauseMusic();  // "MusicPref" absent
    EXPECT_TRUE(music()->isPlaying());
    EXPECT_FALSE(music()->mute);

    PlayerPrefs::SetString("MusicPref", "On");
    handler()->PauseMusic();
    EXPECT_FALSE(music()->isPlaying());
    EXPECT_TRUE(music()->mute);
}

TEST_F(AudioHandlerTest, EveryAppStartBeginsAfresh) {
    Launch();
    AudioHandler::LevelLastPage = 5;
    NewAppStart();
    // Checked before the next Launch, so it is the change of engine that clears these statics, not
    // a new handler overwriting them.
    EXPECT_FALSE(AudioHandler::Instance);
    EXPECT_FALSE(AudioHandler::sfxAudioSource);
    EXPECT_EQ(AudioHandler::LevelLastPage, 1);
    Launch();
    EXPECT_TRUE(handler());
}

}  // namespace

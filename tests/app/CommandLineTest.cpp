// The command line and a whole headless app start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/Application.h"
#include "app/CommandLine.h"
#include "engine/JsonRecordFile.h"
#include "engine/PlayerPrefs.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/SystemInfo.h"
#include "support/BundleFiles.h"
#include "support/TempDir.h"

namespace {

// Switches and options with values are mixed in one command line, so an option that took too many
// or too few arguments would upset those after it. The parses of an empty list show that the
// switches stay off unless given.
TEST(CommandLineTest, AcceptsEveryOption) {
    auto r = app::ParseCommandLine(
        {"--data-dir", "/tmp/d",       "--config", "c.json",           "--size",    "720x1280",
         "--headless", "--frames",     "10",       "--scene",          "PlayScene", "--level",
         "7",          "--script",     "s.txt",    "--record",         "r.txt",     "--screenshot",
         "o.png",      "--log-level",  "debug",    "--offline",        "--overlay", "--seed",
         "42",         "--level-pack", "p.zip",    "--more-apps-strip"});
    ASSERT_EQ(r.error, "");
    const auto& o = r.options;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.scene, "PlayScene");
    EXPECT_EQ(o.level, 7);
    EXPECT_EQ(o.screenshot, "o.png");
    EXPECT_EQ(o.logLevel, engine::LogLevel::Debug);
    EXPECT_TRUE(o.offline);
    EXPECT_FALSE(app::ParseCommandLine({}).options.offline);
    EXPECT_TRUE(o.overlay);
    EXPECT_FALSE(app::ParseCommandLine({}).options.overlay);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.levelPack, "p.zip");
    EXPECT_TRUE(o.moreAppsStrip);
    EXPECT_FALSE(app::ParseCommandLine({}).options.moreAppsStrip);
    // Tests presence and not value: the seed is optional, so a given seed of 0 is different from
    // no seed.
    EXPECT_FALSE(app::ParseCommandLine({}).options.seed);
}

TEST(CommandLineTest, RejectsBadInput) {
    // Each row is a whole command line that must be refused. The rows cover unknown options,
    // missing values, wrong formats and values out of range. "540x960x" starts with a valid size,
    // so the parser has to account for the complete text; 4294967296 is 2^32, one more than a
    // 32-bit unsigned number can hold.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "ten"},
        {"--size", "540"},
        {"--size", "0x960"},
        {"--size", "540x960x"},
        {"--level", "0"},
        {"--level", "3.5"},
        {"--log-level", "loud"},
        {"--data-dir"},
        {"stray"},
        // Level 61 used to build an empty board that completed at once and paid 50 coins.
        {"--level", "61"},
        {"--level", "100000"},
        {"--language", "Klingon"},
        {"--language", "Unknown"},
        {"--language"},
        {"--dialog", "settings"},
        {"--seed"},
        {"--seed", "-1"},
        {"--level-pack"},
        {"--seed", "x"},
        {"--seed", "4294967296"},
    };
    for (const auto& args : bad) {
        auto r = app::ParseCommandLine(args);
        // The failure message names the row, adding the value only when there is one, since some
        // rows hold a single argument.
        EXPECT_NE(r.error, "") << args[0] << (args.size() > 1 ? " " + args[1] : "");
    }
}

TEST(CommandLineTest, LanguageNamesInAnyCaseGetThePlatformSpelling) {
    for (const char* given : {"german", "GERMAN", "German"})
        EXPECT_EQ(app::ParseCommandLine({"--language", given}).options.language, "German") << given;
    // An empty name stands for "no language asked for".
    EXPECT_EQ(app::ParseCommandLine({}).options.language, "");
}

TEST(CommandLineTest, HelpAndVersion) {
    EXPECT_TRUE(app::ParseCommandLine({"--help"}).options.showHelp);
    EXPECT_TRUE(app::ParseCommandLine({"--version"}).options.showVersion);
    EXPECT_NE(app::UsageText().find("--data-dir"), std::string::npos);
}

TEST(AppSessionTest, HeadlessRunOfTenFramesExitsCleanly) {
    testsupport::TempDir dir;
    app::Options o;
    o.dataDir = dir.file("data");  // created on demand
    o.headless = true;
    o.frames = 10;
    app::AppSession session(o);
    // Stops here when the start failed, because Run() on a failed session returns an error code
    // and would only blur the cause.
    ASSERT_TRUE(session.ok()) << session.error();
    EXPECT_EQ(session.Run(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/kestrun.log")));
}

// A replay's screenshots repeat frame for frame, not only its physics: the wall hit's burst and
// the camera shake draw random numbers, which a headless run seeds the same way every time.
TEST(AppSessionTest, HeadlessReplaysGiveTheSameScreenshot) {
    testsupport::TempDir dir;
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before a session opens it.
    std::ofstream(dir.file("shot.txt"))
        << "screen 540x960\n@10 drag 200,600 -> 200,590 frames 1 -> 200,250 frames 6\n";
    auto shot = [&](const std::string& name, std::optional<unsigned> seed) {
        app::Options o;
        // A data folder of its own for each run keeps anything saved by one from influencing the
        // next; only the script is shared.
        o.dataDir = dir.file("data-" + name);
        o.headless = true;
        o.frames = 60;  // the ball has just hit the top wall: burst and shake on screen
        o.scene = "PlayScene";
        o.level = 2;
        o.scriptFile = dir.file("shot.txt");
        o.screenshot = dir.file(name + ".png");
        o.seed = seed;
        app::AppSession session(o);
        EXPECT_TRUE(session.ok()) << session.error();
        EXPECT_EQ(session.Run(), 0);
        // The picture is compared byte by byte as a file, so it is read in binary mode and not
        // decoded.
        std::ifstream in(o.screenshot, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = shot("first", std::nullopt);
    // Without this, runs that wrote no picture would give equal empty strings and the comparisons
    // below would pass.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(shot("second", std::nullopt), first);
    // Ties the default to the constant: leaving the seed out must equal giving kHeadlessSeed
    // explicitly.
    EXPECT_EQ(shot("seeded", app::kHeadlessSeed), first);
    // The counter-check. If another seed gave the same picture, the equalities above would say
    // nothing about the random effects.
    EXPECT_NE(shot("other", 7u), first) << "the frame shows random effects";
}

TEST(AppSessionTest, OfflineOptionOrSettingForcesNoReachabilityAndWebSettingsApply) {
    struct Case {
        bool option;
        std::string settings;
        bool offline;
    };
    // The first two cases turn offline on by the option alone and by the setting alone. The third
    // gives the setting as the text "false", which must count as false and not as a non-empty,
    // true value, and goes on to the web limits.
    for (const Case& c :
         std::vector<Case>{{true, "{}", true},
                           {false, R"({"OFFLINE": true})", true},
                           {false, R"({"OFFLINE": "false", "WEB_TIMEOUT": 7, "WEB_MAX_BODY_BYTES": "4096",
                        "WEB_MAX_REDIRECTS": 0, "WEB_EXTRA_CA_FILE": "/tmp/authority.pem"})",
                            false}}) {
        SCOPED_TRACE(c.settings);
        testsupport::TempDir dir;
        { std::ofstream(dir.file("settings.json")) << c.settings; }
        app::Options o;
        o.dataDir = dir.str();
        o.headless = true;
        o.offline = c.option;
        app::AppSession session(o);
        ASSERT_TRUE(session.ok()) << session.error();
        if (c.offline) {
            EXPECT_EQ(engine::SystemInfo::internetReachability(), engine::NetworkReachability::NotReachable);
        } else {
            const engine::WebSettings& w = engine::WebRequest::defaults();
            EXPECT_EQ(w.timeoutSeconds, 7);
            // The settings name no connect timeout, so this is the value that stays when the
            // others are overridden.
            EXPECT_EQ(w.connectTimeoutSeconds, 15);
            // Written as the text "4096" in the settings: a number in quotes is accepted as a
            // number.
            EXPECT_EQ(w.maxBodyBytes, 4096u);
            EXPECT_EQ(w.maxRedirects, 0);
            EXPECT_EQ(w.extraAuthorityFile, "/tmp/authority.pem");
        }
    }
}

TEST(AppSessionTest, UnknownSceneFailsStartUp) {
    testsupport::TempDir dir;
    app::Options o;
    o.dataDir = dir.str();
    o.headless = true;
    o.scene = "NoSuchScene";
    app::AppSession session(o);
    EXPECT_FALSE(session.ok());
    EXPECT_NE(session.error().find("NoSuchScene"), std::string::npos);
    // A session that failed to start can still be asked to run; it reports the failure through the
    // exit code 2.
    EXPECT_EQ(session.Run(), 2);
}

TEST(AppSessionTest, ALevelPackStartsOnItsFirstLevelAndAnythingElseFailsTheStart) {
    testsupport::TempDir dir;
    // A level from the game's own data fills the pack, so the good case does not depend on a
    // handmade board.
    const std::string level = engine::JsonRecordFile::Read("Json/save", "Level4").text;
    ASSERT_FALSE(level.empty());
    testsupport::WriteZip(dir.file("pack.zip"), {{"manifest.json", R"({"name":"p","kind":"scenes","entries":[
                              {"name":"Pack1","type":"level","path":"1.json"}]})"},
                                                 {"1.json", level}});
    testsupport::WriteZip(dir.file("assets.zip"), testsupport::AssetBundleFiles());
    std::ofstream(dir.file("junk.zip")) << "junk";
    struct Case {
        std::string file;
        std::string error;  // empty: the run starts
    };
    // The refused files fail at different depths: assets.zip opens but holds something else,
    // junk.zip exists but is no archive, and missing.zip is not there. The last two give the same
    // message.
    for (const Case& c : std::vector<Case>{{"pack.zip", ""},
                                           {"assets.zip", "not a level pack"},
                                           {"junk.zip", "cannot open the level pack"},
                                           {"missing.zip", "cannot open the level pack"}}) {
        app::Options o;
        o.dataDir = dir.file("data-" + c.file);
        o.headless = true;
        o.frames = 5;
        o.levelPack = dir.file(c.file);
        app::AppSession session(o);
        if (c.error.empty()) {
            // ASSERT leaves the whole test, so a good pack that is refused also ends the remaining
            // cases.
            ASSERT_TRUE(session.ok()) << session.error();
            EXPECT_EQ(session.Run(), 0);
            EXPECT_EQ(engine::PlayerPrefs::HasKey("LastLevel"), false) << "a pack level is no numbered level";
        } else {
            EXPECT_FALSE(session.ok()) << c.file;
            EXPECT_NE(session.error().find(c.error), std::string::npos) << c.file << ": " << session.error();
        }
    }
}

// Start-up failures that used to be logged while the run went on (and exited 0).
TEST(AppSessionTest, WhatTheRunCannotDoFailsTheStartWithAReason) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "read-only");
    // Replaces the folder's mode with read and search for the owner, so it can be entered but not
    // written to.
    std::filesystem::permissions(dir.path() / "read-only",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Asks the system instead of relying on the mode, since root may write regardless. In that
    // case the "not writable" row cannot fail as expected and is skipped below.
    const bool rootIgnoresModes = ::access((dir.path() / "read-only").c_str(), W_OK) == 0;
    struct Case {
        const char* name;
        std::function<void(app::Options&)> set;
        std::string why;
    };
    // Each row changes one option of an otherwise valid set, so the failure can be put down to
    // that option; `why` is a piece of the expected message. /dev/zero has no end, so it has to be
    // refused by its file type and not by reading it.
    const std::vector<Case> cases = {
        {"missing script", [&](app::Options& o) { o.scriptFile = dir.file("absent.txt"); }, "input script"},
        {"script is a device", [](app::Options& o) { o.scriptFile = "/dev/zero"; }, "not a regular file"},
        {"record into a missing folder", [&](app::Options& o) { o.recordFile = dir.file("no/such/r.txt"); },
         "--record"},
        {"screenshot over a folder", [&](app::Options& o) { o.screenshot = dir.str(); }, "--screenshot"},
        {"screenshot into a read-only folder",
         [&](app::Options& o) { o.screenshot = dir.file("read-only/shot.png"); }, "not writable"},
    };
    for (const Case& c : cases) {
        if (rootIgnoresModes && c.why == "not writable") continue;
        SCOPED_TRACE(c.name);
        app::Options o;
        o.dataDir = dir.file("data");
        o.headless = true;
        o.frames = 2;
        c.set(o);
        // Destroyed at the end of each pass, which frees the shared data folder for the next row;
        // a folder still in use would fail the start for another reason.
        app::AppSession session(o);
        EXPECT_FALSE(session.ok());
        EXPECT_NE(session.error().find(c.why), std::string::npos) << session.error();
        EXPECT_EQ(session.Run(), 2);
    }
}

TEST(AppSessionTest, AnOutputThatFailsAtTheEndMakesTheRunFail) {
    testsupport::TempDir dir;
    app::Options o;
    o.dataDir = dir.file("data");
    o.headless = true;
    o.frames = 2;
    o.recordFile = dir.file("out/r.txt");
    // The folder must exist before the session is made, or the start itself would fail, as it does
    // for a record file in a missing folder.
    std::filesystem::create_directories(dir.path() / "out");
    app::AppSession session(o);
    ASSERT_TRUE(session.ok()) << session.error();
    std::filesystem::remove_all(dir.path() / "out");  // gone while the game ran
    // The start has already succeeded, so the exit code is what tells the caller that the
    // recording was lost.
    EXPECT_EQ(session.Run(), 2);
}

TEST(AppSessionTest, ASecondGameOnTheSameDataFolderIsRefused) {
    testsupport::TempDir dir;
    app::Options o;
    o.dataDir = dir.str();
    o.headless = true;
    {
        // The inner block ends the first session before the last check of the test.
        app::AppSession first(o);
        ASSERT_TRUE(first.ok()) << first.error();
        app::AppSession second(o);
        EXPECT_FALSE(second.ok());
        // Both sessions live in this process, so the id in the message is the test's own. The
        // folder is therefore refused to a second session even within one process.
        EXPECT_NE(second.error().find("in use by another Kestrun (process " + std::to_string(::getpid())),
                  std::string::npos)
            << second.error();
        // The first game's log is still its own.
        EXPECT_FALSE(std::filesystem::exists(dir.file("kestrun.previous.log")));
    }
    app::AppSession afterwards(o);
    // Shows that the hold on the folder ends with the session and leaves nothing behind that
    // blocks a later start.
    EXPECT_TRUE(afterwards.ok()) << afterwards.error();
}

TEST(AppSessionTest, ALevelThatCannotBePlayedIsRefusedAtStart) {
    testsupport::TempDir dir, packaged;
    // The data path is shared by the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    const std::string previous = engine::Application::dataPath();
    std::filesystem::create_directories(packaged.path() / "Json");
    // Level 1 has a record but no usable content, and level 2 has no record at all; the loop
    // expects the same refusal for both.
    std::ofstream(packaged.path() / "Json" / "save.json") << R"({"Level1":{"t":{"l":{}}}})";
    engine::Application::SetDataPath(packaged.str());
    for (int level : {1, 2}) {
        app::Options o;
        o.dataDir = dir.str();
        o.headless = true;
        o.scene = "PlayScene";
        o.level = level;
        app::AppSession session(o);
        // EXPECT and not ASSERT: a failure here must still reach the line that restores the data
        // path.
        EXPECT_FALSE(session.ok()) << level;
        EXPECT_NE(session.error().find("level " + std::to_string(level) + " cannot be played"),
                  std::string::npos)
            << session.error();
    }
    engine::Application::SetDataPath(previous);
}

}  // namespace

namespace {

// Tests run with SDL's offscreen video driver, which is what SDL falls back to without a display.
TEST(AppSessionTest, WindowedRunWithoutDisplayRefusesToRunInvisibly) {
    testsupport::TempDir dir;
    app::Options o;
    o.dataDir = dir.str();
    // headless is left unset, which makes this a windowed run.
    o.frames = 3;
    app::AppSession session(o);
    ASSERT_TRUE(session.ok()) << session.error();
    // The start succeeds and the run itself refuses, with 1 where a failed start gives 2.
    EXPECT_EQ(session.Run(), 1);
}

}  // namespace

// The real game, started as a player or a script would start it, under what breaks saves: killed
// at random moments while it plays and saves, a second game on the same data folder, a full disk
// and a read-only folder. Whatever happens, the progress file parses and holds every save the
// game reported done ("PlayerPrefs: saved ... (N keys)" in its debug log; keys are never removed
// in these runs, so a file with fewer keys lost a save), and a save that cannot be written is
// told to the player.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct GameRun {
    pid_t pid = -1;
    fs::path log;  // the game's stderr (its debug log), kept outside the data folder
};

// Starts the game headless on `data`, playing `level` from its stored one-shot solution.
GameRun Start(const fs::path& data, const fs::path& logFile, int level,
              const std::vector<std::string>& env = {}, int frames = 240) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.script", level);
    std::vector<std::string> args = {
        KESTRUN_GAME_BINARY, "--headless",
        "--data-dir",        data.string(),
        "--scene",           "PlayScene",
        "--level",           std::to_string(level),
        "--script",          std::string(KESTRUN_RESOURCE_DIR) + "/levels/solutions/" + name,
        "--frames",          std::to_string(frames),
        "--log-level",       "debug"};
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                            // An address-sanitized game accepts the library.
                                            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) environment.push_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GameRun run;
    run.log = logFile;
    if (posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The exit status, or -signal when killed.
int Wait(const GameRun& run) {
    int status = 0;
    if (::waitpid(run.pid, &status, 0) != run.pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Keys of the last save the game reported done in its log; -1 when it reported none.
int LastAcknowledgedKeys(const fs::path& log) {
    static const std::regex saved(R"(PlayerPrefs: saved .*prefs\.json \((\d+) keys\))");
    int keys = -1;
    const std::string text = Slurp(log);
    for (std::sregex_iterator it(text.begin(), text.end(), saved), end; it != end; ++it)
        keys = std::stoi((*it)[1]);
    return keys;
}

// The progress file parses (nothing moved aside) and has at least `keys` keys.
void ExpectProgressHolds(const fs::path& data, int keys, const std::string& when) {
    SCOPED_TRACE(when);
    // A game killed early enough never made its data folder: then nothing can have been saved.
    if (!fs::exists(data)) {
        EXPECT_LT(keys, 0) << "a save was reported but the data folder is missing";
        return;
    }
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string n = entry.path().filename().string();
        EXPECT_EQ(n.find("prefs.json.corrupt"), std::string::npos) << n;
    }
    if (keys < 0) return;
    const std::string text = Slurp(data / "prefs.json");
    ASSERT_FALSE(text.empty());
    const int found = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 2;  // one key a line
    EXPECT_GE(found, keys) << text;
}

bool Mentions(const fs::path& log, const std::string& what) {
    return Slurp(log).find(what) != std::string::npos;
}

int StoredStars(const fs::path& data, int level) {
    engine::PlayerPrefs::Store store;
    store.Open((data / "prefs.json").string());
    const std::string record = store.GetString("Level" + std::to_string(level));
    const auto at = record.find("\"stars\":");
    return at == std::string::npos ? 0 : std::atoi(record.c_str() + at + 8);
}

constexpr const char* kTold = "SaveNotice: told the player";

TEST(Durability, KillsOfTheGameWhilePlayingNeverLoseAReportedSave) {
    testsupport::TempDir dir;
    const fs::path data = dir.path() / "data";
    std::mt19937 rng(20261224);
    int acknowledged = -1;
    int kills = 0, runs = 0;
    const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    for (int i = 0; i < 80 && std::chrono::steady_clock::now() < budget; ++i) {
        const int level = 1 + i % 10;
        ++runs;
        GameRun run = Start(data, dir.path() / "game.log", level);
        ASSERT_GT(run.pid, 0);
        // Anywhere from before the first save to after the last (a run takes about 0.1 s).
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 120000)(rng)));
        const bool killed = ::kill(run.pid, SIGKILL) == 0;
        const int status = Wait(run);
        if (status == -SIGKILL) ++kills;
        if (!killed || status != -SIGKILL) {
            ASSERT_EQ(status, 0) << Slurp(run.log);
        }
        acknowledged = std::max(acknowledged, LastAcknowledgedKeys(run.log));
        ExpectProgressHolds(data, acknowledged,
                            "after run " + std::to_string(i) + " (level " + std::to_string(level) + ")");
        if (status == 0) {
            EXPECT_EQ(StoredStars(data, level), 3) << "a finished run saved its level";
        }
        if (HasFatalFailure()) return;
    }
    std::printf("%d of %d runs killed\n", kills, runs);
    EXPECT_GT(kills, 10) << "most runs are cut short";
}

TEST(Durability, ASecondGameOnTheSameFolderIsRefusedAndTheFirstKeepsItsSaves) {
    testsupport::TempDir dir;
    const fs::path data = dir.path() / "data";
    // The first plays level 1 and then idles, holding the folder. Headless frames are quick, so it
    // is paused while the second starts: on a busy machine a second start can take longer than
    // the first's whole run.
    GameRun first = Start(data, dir.path() / "first.log", 1, {}, 200000);
    ASSERT_GT(first.pid, 0);
    for (int i = 0; i < 2000 && !Mentions(first.log, "Loaded Level1"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Mentions(first.log, "Loaded Level1")) << Slurp(first.log);
    ASSERT_EQ(kill(first.pid, SIGSTOP), 0);

    GameRun second = Start(data, dir.path() / "second.log", 2);
    EXPECT_EQ(Wait(second), 2);
    EXPECT_TRUE(Mentions(second.log, "in use by another Kestrun (process " + std::to_string(first.pid) + ")"))
        << Slurp(second.log);

    ASSERT_EQ(kill(first.pid, SIGCONT), 0);
    EXPECT_EQ(Wait(first), 0);
    ExpectProgressHolds(data, LastAcknowledgedKeys(first.log), "after both");
    EXPECT_EQ(StoredStars(data, 1), 3);
    EXPECT_EQ(StoredStars(data, 2), 0) << "the refused game saved nothing";
}

// A full disk and a read-only folder: the run plays on, tells the player, and the progress of the
// run before is still there; once the folder is writable again the next run saves.
TEST(Durability, AFullDiskOrAReadOnlyFolderLosesNothingAndIsTold) {
    for (const char* mode : {"full", "readonly"}) {
        SCOPED_TRACE(mode);
        testsupport::TempDir dir;
        const fs::path data = dir.path() / "data";
        GameRun before = Start(data, dir.path() / "before.log", 1);
        ASSERT_EQ(Wait(before), 0) << Slurp(before.log);
        const int keys = LastAcknowledgedKeys(before.log);
        ASSERT_GT(keys, 0);
        ASSERT_EQ(StoredStars(data, 1), 3);
        const std::string saved = Slurp(data / "prefs.json");

        GameRun failing = Start(data, dir.path() / "failing.log", 2,
                                {"LD_PRELOAD=" KESTRUN_FAILING_DISK, "KESTRUN_FAIL_DIR=" + data.string(),
                                 std::string("KESTRUN_FAIL_MODE=") + mode});
        EXPECT_EQ(Wait(failing), 0) << Slurp(failing.log);
        EXPECT_TRUE(Mentions(failing.log, "PlayerPrefs: cannot save")) << Slurp(failing.log);
        EXPECT_TRUE(Mentions(failing.log, kTold)) << Slurp(failing.log);
        EXPECT_EQ(LastAcknowledgedKeys(failing.log), -1) << "nothing was reported saved";
        EXPECT_EQ(Slurp(data / "prefs.json"), saved) << "the earlier progress is untouched";
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_NE(entry.path().filename().string().rfind(".prefs.json.tmp-", 0), 0u)
                << "no temporary left: " << entry.path();

        GameRun after = Start(data, dir.path() / "after.log", 2);
        EXPECT_EQ(Wait(after), 0) << Slurp(after.log);
        EXPECT_FALSE(Mentions(after.log, kTold));
        EXPECT_EQ(StoredStars(data, 1), 3);
        EXPECT_EQ(StoredStars(data, 2), 3);
    }
}

}  // namespace

// A process killed at a random moment while it saves over and over must leave a file that parses and
// holds the last save it had reported finished (or the one it was busy with).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "engine/FileUtil.h"
#include "engine/PlayerPrefs.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

constexpr int kRuns = 40;
constexpr int kMinSavesPerRun = 20;
constexpr int kMaxSavesPerRun = 130;
// Bounds the test on a slow disk: no new run starts after this.
constexpr auto kTimeBudget = std::chrono::seconds(15);
constexpr int kExtraKeys = 12;
const std::string kPadding(6000, 'p');  // large enough that a write is more than one page

std::string EchoFor(int counter) {
    return "save-" + std::to_string(counter) + "-" + kPadding;
}

// Child: continues the counter found in the file and saves every step, reporting each one that
// Save confirmed. Never returns.
[[noreturn]] void SaveForever(const std::string& path, int reportFd) {
    PlayerPrefs::Store store;
    store.Open(path);
    int counter = store.GetInt("counter", 0);
    for (;;) {
        ++counter;
        store.SetInt("counter", counter);
        store.SetFloat("half", static_cast<float>(counter) * 0.5f);
        store.SetString("echo", EchoFor(counter));
        for (int k = 0; k < kExtraKeys; ++k) store.SetInt("k" + std::to_string(k), counter + k);
        if (!store.Save()) _exit(3);
        ssize_t n;
        do {
            n = ::write(reportFd, &counter, sizeof counter);
        } while (n < 0 && errno == EINTR);
        if (n != sizeof counter) _exit(4);
    }
}

// Kills and reaps the child even when an assertion leaves the test early.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Reads whole reports until `wanted` have arrived (0: until the pipe closes). Returns the count read;
// `last` is the latest counter seen.
int ReadReports(int fd, int wanted, int& last, std::string& pending) {
    int count = 0;
    char buffer[4096];
    while (wanted == 0 || count < wanted) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;  // a stuck child fails the run below
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t used = 0;
        for (; pending.size() - used >= sizeof(int); used += sizeof(int)) {
            std::memcpy(&last, pending.data() + used, sizeof(int));
            ++count;
        }
        pending.erase(0, used);
    }
    return count;
}

int CountTemporaries(const std::string& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind(".prefs.json.tmp-", 0) == 0) ++count;
    }
    return count;
}

TEST(PlayerPrefsCrashTest, KillAtRandomMomentsNeverLosesAReportedSave) {
    std::string pattern = (fs::temp_directory_path() / "kestrun-prefs-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/prefs.json";

    const unsigned seed = 20240611;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> savesBeforeKill(kMinSavesPerRun, kMaxSavesPerRun);
    std::uniform_int_distribution<int> extraDelayUs(0, 1500);

    const auto start = std::chrono::steady_clock::now();
    int runs = 0, totalSaves = 0, failures = 0;
    int killsWithTemporaryLeft = 0;    // killed between creating and renaming a temporary
    int killsAfterUnreportedSave = 0;  // killed after the rename, before the report
    int lastReported = 0;

    for (; runs < kRuns && std::chrono::steady_clock::now() - start < kTimeBudget; ++runs) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        std::fflush(nullptr);  // nothing buffered may be written twice
        ChildGuard child;
        child.pid = ::fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            ::close(fds[0]);
            SaveForever(path, fds[1]);
        }
        ::close(fds[1]);

        std::string pending;
        int last = lastReported;
        const int target = savesBeforeKill(rng);
        int saves = ReadReports(fds[0], target, last, pending);
        // Land anywhere inside the next save: before, during the write, around the rename.
        std::this_thread::sleep_for(std::chrono::microseconds(extraDelayUs(rng)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        child.pid = -1;
        saves += ReadReports(fds[0], 0, last, pending);  // reports written just before the kill
        ::close(fds[0]);
        totalSaves += saves;

        if (!WIFSIGNALED(status) || saves < target) {
            ++failures;
            ADD_FAILURE() << "run " << runs << ": child ended by itself (status " << status << ") after "
                          << saves << " saves";
            break;
        }
        const int temporaries = CountTemporaries(dir);
        EXPECT_LE(temporaries, 1) << "run " << runs;
        if (temporaries > 0) ++killsWithTemporaryLeft;

        // The file must parse as it stands, before the store gets a chance to move it aside.
        std::string text;
        ASSERT_TRUE(engine::ReadFile(path, text)) << "run " << runs;
        const auto doc = nlohmann::json::parse(text, nullptr, false);
        PlayerPrefs::Store onDisk;
        onDisk.Open(path);
        const int counter = onDisk.GetInt("counter", -1);
        bool consistent = !doc.is_discarded() && doc.is_object() &&
                          (counter == last || counter == last + 1) &&
                          onDisk.GetFloat("half") == static_cast<float>(counter) * 0.5f &&
                          onDisk.GetString("echo") == EchoFor(counter);
        for (int k = 0; k < kExtraKeys; ++k) {
            consistent = consistent && onDisk.GetInt("k" + std::to_string(k), -1) == counter + k;
        }
        if (!consistent) {
            ++failures;
            ADD_FAILURE() << "run " << runs << ": last reported save " << last << ", file holds counter "
                          << counter << ", parses: " << (!doc.is_discarded())
                          << ", text starts: " << text.substr(0, 80);
        }
        if (counter == last + 1) ++killsAfterUnreportedSave;
        EXPECT_EQ(CountTemporaries(dir), 0) << "Open clears what the killed save left";
        lastReported = counter;  // the next child continues from what the file holds
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "[ crash    ] seed %u: %d runs, %d saves, %d failures, %d kills left a temporary, %d kills after "
        "an unreported save, %.1f s\n",
        seed, runs, totalSaves, failures, killsWithTemporaryLeft, killsAfterUnreportedSave, seconds);
    RecordProperty("runs", runs);
    RecordProperty("saves", totalSaves);
    RecordProperty("failures", failures);
    EXPECT_GE(runs, 10) << "too few runs fit in the time budget to mean much";
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }

    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// What the level tools share: their command-line reader, the worker pool and the level sources.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tools/level-common/LevelSources.h"
#include "tools/level-common/ToolArgs.h"
#include "tools/level-common/WorkerPool.h"

namespace {

using leveltools::ToolArgs;
using leveltools::WorkerPool;

// A tool's table of options, read as the tools read their command lines.
struct Line {
    // The starting values lie within the allowed ranges but differ from what the tests pass, so a
    // value that was read can be told from one left alone.
    int jobs = 4;
    float grid = 0.25f;
    std::vector<int> waits = {0};
    std::string out = "default";
    std::vector<std::string> replay;
    bool fresh = false;
    std::vector<int> levels;

    // Each option is tied to the field it fills, so results arrive in this object and the reader
    // itself can go at the end of the call. The limits are inclusive: --jobs takes 1 and 8 but
    // refuses 0 and 9.
    bool Parse(const std::vector<std::string>& args, std::string* error = nullptr) {
        ToolArgs options;
        options.Int("--jobs", jobs, 1, 8);
        options.Float("--grid", grid, 0.02f, 6);
        options.IntList("--waits", waits, 0, INT_MAX);
        options.Text("--out", out);
        // Takes exactly the next two arguments, whatever they look like; with just one left, the
        // line fails.
        options.Texts("--replay", 2, replay);
        options.Flag("--fresh", fresh);
        options.Levels(levels);
        bool ok = options.Parse(args);
        if (error) *error = options.error();
        return ok;
    }
};

TEST(ToolArgs, EveryKindOfOptionReads) {
    Line l;
    ASSERT_TRUE(l.Parse({"12", "--jobs", "8", "--grid", "0.5", "--waits", "0,25,50", "--out", "-", "--replay",
                         "-1.5", "x", "--fresh", "3"}));
    EXPECT_EQ(l.jobs, 8);
    EXPECT_FLOAT_EQ(l.grid, 0.5f);
    EXPECT_EQ(l.waits, (std::vector<int>{0, 25, 50}));
    EXPECT_EQ(l.out, "-");
    EXPECT_EQ(l.replay, (std::vector<std::string>{"-1.5", "x"})) << "values may look like options";
    EXPECT_TRUE(l.fresh);
    // Plain numbers may stand before, between or after the options, and they keep the order given:
    // 12, then 3.
    EXPECT_EQ(l.levels, (std::vector<int>{12, 3}));

    Line untouched;
    ASSERT_TRUE(untouched.Parse({}));
    EXPECT_EQ(untouched.jobs, 4);
    EXPECT_EQ(untouched.out, "default");
    EXPECT_FALSE(untouched.fresh);
}

TEST(ToolArgs, ALineThatDoesNotReadFailsAndSaysWhy) {
    // The messages are compared in full. A bad value and a missing one read the same and name the
    // option, while an unknown option and a bad plain argument have wordings of their own.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--jobs", "9"}, "a missing or bad value for --jobs"},  // above its range
        {{"--jobs", "0"}, "a missing or bad value for --jobs"},  // below it
        {{"--jobs", "3x"}, "a missing or bad value for --jobs"},
        {{"--jobs", "99999999999"}, "a missing or bad value for --jobs"},  // beyond an int, not wrapped
        {{"--jobs"}, "a missing or bad value for --jobs"},
        {{"--grid", "nan"}, "a missing or bad value for --grid"},
        {{"--waits", "1,,2"}, "a missing or bad value for --waits"},
        {{"--waits", ""}, "a missing or bad value for --waits"},
        {{"--replay", "1"}, "a missing or bad value for --replay"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"0"}, "a bad argument '0'"},
        {{"x7"}, "a bad argument 'x7'"},
    };
    for (const Case& c : cases) {
        Line l;
        std::string error;
        EXPECT_FALSE(l.Parse(c.args, &error)) << c.error;
        EXPECT_EQ(error, c.error);
        // The failed line must leave the defaults in place, both for a number out of range and for
        // a list such as "1,,2" that starts well.
        EXPECT_EQ(l.jobs, 4) << c.error;
        EXPECT_EQ(l.waits, (std::vector<int>{0})) << "a list that does not read changes nothing";
    }
    // Without a call to Levels the reader takes no plain arguments, and it says "unexpected"
    // instead of "bad".
    ToolArgs noPlain;
    EXPECT_FALSE(noPlain.Parse({"file.txt"}));
    EXPECT_EQ(noPlain.error(), "an unexpected argument 'file.txt'");
}

TEST(WorkerPool, FollowsTheProcessesCpus) {
    // The process's CPU set is changed for this test and must be put back, since the tests after
    // it run in the same process.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    // Looks for the first CPU the process may use. CPU 0 need not be among them, for example in a
    // container, and pinning to one outside the set would fail.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(WorkerPool::UsableCpus(), 1);
    // Zero jobs means one for each usable CPU, so the pinned process gets 1. A count above zero,
    // as in the last check, is taken as it is.
    EXPECT_EQ(WorkerPool(0).jobs(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(WorkerPool::UsableCpus(), CPU_COUNT(&saved));
    EXPECT_EQ(WorkerPool(3).jobs(), 3);
}

// Every job runs once with its own environment, no more than two at a time, and each one's end
// is reported with how it ended.
TEST(WorkerPool, RunsEveryJobAFewAtATimeAndReportsHowEachEnded) {
    testsupport::TempDir dir;
    const std::string log = dir.file("log");
    auto shell = [&](const std::string& script) {
        // A job is its argument list plus the variables added for it; each script finds the shared
        // log through LOG.
        return WorkerPool::Job{{"/bin/sh", "-c", script}, {{"LOG", log}}};
    };
    // Each marks its start and end in the log ("+", "-"); the pause lets runs overlap.
    const std::string mark = "echo + >> \"$LOG\"; sleep 0.1; echo - >> \"$LOG\"; ";
    std::vector<WorkerPool::Job> jobs = {
        shell(mark + "exit 0"),
        shell(mark + "exit 3"),
        shell(mark + "kill -TERM $$"),
        {{dir.file("no-such-program")}, {}},
        shell(mark + "test \"$WHO\" = fifth"),
        shell(mark + "test -z \"$WHO\""),
    };
    // Only the fifth job gets WHO. The sixth succeeds only if WHO is empty, which shows that one
    // job's variables do not reach another.
    jobs[4].env.push_back({"WHO", "fifth"});
    std::map<std::size_t, int> codes;
    // Run returns true although some jobs fail: how a job ended is told by its code alone. emplace
    // refuses an index it already has, which catches a double report.
    EXPECT_TRUE(WorkerPool(2).Run(jobs, [&](const WorkerPool::Ended& e) {
        EXPECT_TRUE(codes.emplace(e.index, e.code).second) << "job " << e.index << " reported twice";
        EXPECT_GE(e.seconds, 0);
    }));
    // The codes follow the shell's habit: an exit code as it is, 128 plus the signal number for a
    // killed job (TERM is 15, so 143), and 127 for a program that cannot be started.
    EXPECT_EQ(codes, (std::map<std::size_t, int>{{0, 0}, {1, 3}, {2, 128 + 15}, {3, 127}, {4, 0}, {5, 0}}));

    std::ifstream in(log);
    int running = 0, most = 0, starts = 0;
    for (std::string line; std::getline(in, line);) {
        // Replays the log as a running count, up at "+" and down at "-", and keeps its peak. Even
        // the job that kills itself writes its "-" first, so the count ends at 0.
        running += line == "+" ? 1 : -1;
        starts += line == "+";
        most = std::max(most, running);
    }
    // Five of the six jobs write to the log; the missing program never gets that far.
    EXPECT_EQ(starts, 5);
    EXPECT_EQ(running, 0);
    // Exactly two: a peak of 3 would break the limit, and a peak of 1 would mean that the jobs ran
    // one after another.
    EXPECT_EQ(most, 2);
}

TEST(LevelSources, NumbersAndNamesComeFromTheSourceFiles) {
    // Zero stands for "not a level source". It is the answer for no digits, a sign, too many
    // digits, a capital L, or another word or ending.
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"level07.txt", 7}, {"level60.txt", 60}, {"level.txt", 0},   {"level7.json", 0},
                 {"levels3.txt", 0}, {"Level3.txt", 0},   {"level+5.txt", 0}, {"level1234567.txt", 0}};
    for (const auto& c : cases) EXPECT_EQ(leveltools::LevelSourceNumber(c.name), c.number) << c.name;
    // Numbers are padded to two digits, and longer ones are kept whole.
    EXPECT_EQ(leveltools::LevelSourceFileName(7), "level07.txt");
    EXPECT_EQ(leveltools::LevelSourceFileName(123), "level123.txt");

    testsupport::TempDir dir;
    // Blanks, a tab and a carriage return surround the name, and all of them have to be trimmed
    // off.
    std::ofstream(dir.file("level12.txt")) << "theme: cyan\nname:   Lanterns \t\r\n";
    std::ofstream(dir.file("level03.txt")) << "theme: lime\n";
    std::ofstream(dir.file("notes.txt")) << "name: not a level\n";
    // Ascending order, though level 12 was written first; the notes are left out.
    EXPECT_EQ(leveltools::LevelSourceNumbers(dir.str()), (std::vector<int>{3, 12}));
    EXPECT_EQ(leveltools::LevelSourceName(dir.str(), 12), "Lanterns");
    EXPECT_EQ(leveltools::LevelSourceName(dir.str(), 3), "");
    // A missing file gives the same empty name as a file without a name line.
    EXPECT_EQ(leveltools::LevelSourceName(dir.str(), 4), "");
    EXPECT_TRUE(leveltools::LevelSourceNumbers(dir.file("missing")).empty());
}

TEST(LevelSources, SharesKeepTwoSignificantDigits) {
    // The decimals grow as the share shrinks: 0.342 needs none (34%), 0.0421 one (4.2%) and
    // 0.000314 three (0.031%). A negative share shows as 0%.
    struct Case {
        double share;
        const char* text;
    } cases[] = {{0, "0%"},        {-0.5, "0%"},       {1, "100%"},         {0.342, "34%"},
                 {0.0421, "4.2%"}, {0.00314, "0.31%"}, {0.000314, "0.031%"}};
    for (const auto& c : cases) EXPECT_EQ(leveltools::SharePercent(c.share), c.text) << c.share;
}

}  // namespace

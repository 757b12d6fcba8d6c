/*
 * Checks the outbox that holds records until they are uploaded, and the line file helper beneath
 * it, directly and without a client or a network. An outbox gets a path and a bound; Add drops the
 * oldest lines over the bound, Peek hands out a batch, and Remove takes back that batch once it
 * was sent. The tests compare what is in memory with what LineFile reads from disk, since the two
 * should agree after each change that could be written.
 */
#include "sdk/analytics/AnalyticsOutbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "sdk/analytics/LineFile.h"

using sdk::analytics::AnalyticsOutbox;
using sdk::analytics::LineFile;
namespace fs = std::filesystem;

namespace {

std::string Line(const std::string& name) {
    return "{\"event\":\"" + name + "\"}";
}

std::vector<std::string> Lines(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(Line(n));
    return out;
}

class AnalyticsOutboxTest : public ::testing::Test {
  protected:
    // Only clears leftovers and creates nothing. The extra "sub" folder makes the outbox create
    // its own parents, and the memory-only test can check that no folder appeared.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("kestrun_outbox_" + std::to_string(::getpid()) + "_" + std::string(info->name()));
        fs::remove_all(dir_);
        file_ = dir_ / "sub" / "outbox.jsonl";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path file_;
};

// With a bound of 3, adding c and d to a and b drops a and leaves b, c, d. Removing the batch must
// then take only b; removing two lines by count would lose c unsent.
TEST_F(AnalyticsOutboxTest, BatchInFlightRemovesOnlyItsOwnSurvivors) {
    AnalyticsOutbox outbox(file_, 3);
    outbox.Add(Lines({"a", "b"}));
    auto batch = outbox.Peek(2);
    ASSERT_EQ(batch.lines, Lines({"a", "b"}));

    // While the batch is being sent, newer records push the oldest out.
    EXPECT_EQ(outbox.Add(Lines({"c", "d"})), 1u);
    outbox.Remove(batch);

    EXPECT_EQ(outbox.Peek(10).lines, Lines({"c", "d"}));
    EXPECT_EQ(LineFile::ReadLines(file_), Lines({"c", "d"}));
    // The same batch reported twice removes nothing more.
    outbox.Remove(batch);
    EXPECT_EQ(outbox.Size(), 2u);
}

TEST_F(AnalyticsOutboxTest, LoadSkipsBrokenLinesAndKeepsTheNewestWithinTheBound) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_) << Line("a") << "\n[1,2]\n\n"
                         << Line("b") << "\nnot json\n"
                         << Line("c") << "\n"
                         << Line("d") << "\n{\"event\":\"torn";
    AnalyticsOutbox outbox(file_, 3);
    auto report = outbox.Load();
    EXPECT_EQ(report.loaded, 3u);
    // The array, the plain text and the torn last line are counted; the blank line is not. Four
    // good records remain, and the bound of 3 drops a.
    EXPECT_EQ(report.unreadable, 3u);
    EXPECT_EQ(report.dropped, 1u);
    EXPECT_EQ(outbox.Peek(10).lines, Lines({"b", "c", "d"}));
    EXPECT_EQ(LineFile::ReadLines(file_), Lines({"b", "c", "d"})) << "the file is cleaned up at once";
}

TEST_F(AnalyticsOutboxTest, DeepRecordsAreUnreadableAndAHugeFileIsReadFromItsEnd) {
    fs::create_directories(file_.parent_path());
    // Brackets nested 100000 deep are well-formed JSON, yet the line must be skipped without
    // harming the one after it.
    std::ofstream(file_) << "{\"deep\":" << std::string(100000, '[') << std::string(100000, ']') << "}\n"
                         << Line("a") << "\n";
    AnalyticsOutbox outbox(file_, 3);
    EXPECT_EQ(outbox.Load().unreadable, 1u);
    EXPECT_EQ(outbox.Peek(10).lines, Lines({"a"}));

    // Only the last bytes of a file beyond the read cap are read, from the first whole line.
    std::ofstream(file_) << Line("old") << "\n" << Line("b") << "\n" << Line("c") << "\n";
    // The lines for b and c take 13 bytes each, so the cap is 30. Those two with their newlines
    // fill 28, and the other 2 bytes are the tail of the "old" line, which must be left out.
    EXPECT_EQ(LineFile::ReadLines(file_, Line("b").size() + Line("c").size() + 4), Lines({"b", "c"}));
}

TEST_F(AnalyticsOutboxTest, AnEventLogAtItsCapMovesToThePreviousFile) {
    const fs::path log = dir_ / "events.jsonl";
    std::string error;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(LineFile::Append(log, Line(std::to_string(i)) + "\n", error, 60));
    EXPECT_LE(fs::file_size(log), 60u);
    EXPECT_LE(fs::file_size(dir_ / "events.previous.jsonl"), 60u);
    EXPECT_EQ(LineFile::ReadLines(log).back(), Line("9"));
    // Something other than a regular file is not written to.
    fs::remove(log);
    // Opening a pipe that has no other end can block, so the helper must look at the file type
    // first or this test would hang.
    ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
    EXPECT_FALSE(LineFile::Append(log, Line("x") + "\n", error));
    EXPECT_TRUE(LineFile::ReadLines(log).empty());
}

TEST_F(AnalyticsOutboxTest, EmptiedOutboxLeavesNoFileAndNoTemporary) {
    AnalyticsOutbox outbox(file_, 10);
    outbox.Add(Lines({"a"}));
    EXPECT_TRUE(fs::exists(file_));
    outbox.Remove(outbox.Peek(10));
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(fs::is_empty(file_.parent_path()));
}

TEST_F(AnalyticsOutboxTest, FailedWriteIsRetriedWithTheWholeContent) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "sub") << "a file in the folder's place";
    AnalyticsOutbox outbox(file_, 10);
    outbox.Add(Lines({"a"}));
    EXPECT_FALSE(outbox.InSync());
    EXPECT_FALSE(outbox.LastError().empty());
    // This write fails as well. The file must later hold both lines, not just the latest one.
    outbox.Add(Lines({"b"}));

    fs::remove(dir_ / "sub");
    EXPECT_TRUE(outbox.Persist());
    EXPECT_EQ(LineFile::ReadLines(file_), Lines({"a", "b"}));
}

TEST_F(AnalyticsOutboxTest, MemoryOnlyOutboxTouchesNoDisk) {
    AnalyticsOutbox outbox("", 2);
    EXPECT_EQ(outbox.Load().loaded, 0u);
    EXPECT_EQ(outbox.Add(Lines({"a", "b", "c"})), 1u);
    // With an empty path there is nothing to write, so the outbox counts as in sync, while the
    // bound of 2 still drops a.
    EXPECT_TRUE(outbox.InSync());
    EXPECT_EQ(outbox.Peek(1).lines, Lines({"b"}));
    EXPECT_FALSE(fs::exists(dir_));
}

}  // namespace

// The debug log file: moved aside to its previous-file name at its size cap, and only ever a
// regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Debug.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::Debug;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogFileTest : public ::testing::Test {
  protected:
    void TearDown() override {
        Debug::SetLogFile("");
        Debug::SetLogFileLimit(Debug::kDefaultMaxLogBytes);
    }
    testsupport::TempDir dir;
};

TEST_F(LogFileTest, AFullLogIsMovedToThePreviousFileAndANewOneStarts) {
    const fs::path log = dir.path() / "kestrun.log";
    Debug::SetLogFileLimit(1000);
    ASSERT_TRUE(Debug::SetLogFile(log.string()));
    for (int i = 0; i < 100; ++i) Debug::LogWarning("line " + std::to_string(i) + " " + std::string(40, 'x'));
    EXPECT_LE(fs::file_size(log), 1000u);
    EXPECT_LE(fs::file_size(dir.path() / "kestrun.previous.log"), 1000u);
    EXPECT_NE(Slurp(log).find("line 99 "), std::string::npos) << "the newest line is in the log";
    EXPECT_EQ(Debug::PreviousLogPath("a/b.txt"), "a/b.txt.previous");
}

TEST_F(LogFileTest, OnlyARegularFileIsOpened) {
    const fs::path fifo = dir.path() / "kestrun.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(Debug::SetLogFile(fifo.string()));  // used to wait for a reader for ever
    EXPECT_FALSE(Debug::SetLogFile(dir.str()));
}

}  // namespace

/*
 * Exercises the PlayerPrefs store and the file helpers with real files in a temporary folder. Most
 * store tests set values through the static calls, Save, Close, Open again and read, so that
 * results come from disk; a separate PlayerPrefs::Store reads the file where the static store must
 * keep its state. PrefsFixture also collects logged errors and warnings for the tests to count.
 * Two parameterised suites run one body over damaged files and over failing system calls, which
 * ScopedFileOps installs for a scope. The static store and the fsync counter outlive a test, so
 * the fixture closes the one and tests zero the other before use.
 */
#include "engine/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/FileUtil.h"

namespace fs = std::filesystem;
using engine::Debug;
using engine::FileOps;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::ScopedFileOps;

namespace {

// A fresh folder per test, and every warning and error logged while the test runs.
class PrefsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kestrun-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string itself, so the pattern holds the
        // real folder name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/prefs.json";
        // The callback captures this fixture, so it must be removed in TearDown before the object
        // is destroyed; otherwise the next message logged would write into freed vectors.
        listener_ = Debug::AddListener([this](LogLevel level, const std::string& message) {
            if (level == LogLevel::Error) errors_.push_back(message);
            if (level == LogLevel::Warning) warnings_.push_back(message);
        });
        // The static store lives as long as the process. Closing it here gives each test an empty
        // store without a path, which the test of the state before Open depends on.
        PlayerPrefs::Close();
    }

    // Closes the store before its folder disappears. The error_code overload keeps a failed
    // clean-up from throwing out of the test.
    void TearDown() override {
        PlayerPrefs::Close();
        Debug::RemoveListener(listener_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void WriteText(const std::string& path, const std::string& text) {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file, so a following Open sees the whole text.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string ReadText(const std::string& path) {
        std::string text;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and needs a
        // void function. On failure the test goes on with whatever text holds.
        EXPECT_TRUE(engine::ReadFile(path, text)) << path;
        return text;
    }

    // Lists names without descending into subfolders, dot files included, so leftover temporaries
    // show up. Sorted because directory_iterator promises no order and the tests compare whole
    // lists.
    std::vector<std::string> FilesInDir() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    std::string path_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
    // Handle from AddListener, kept so that TearDown removes just this callback.
    int listener_ = 0;
};

// Lets tests compare floats exactly: with == the values -0.0f and 0.0f would pass as equal, and a
// NaN would not even equal itself.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// ---------------------------------------------------------------------------------------------
// Values, types and keys

using PlayerPrefsTest = PrefsFixture;

TEST_F(PlayerPrefsTest, ValuesSurviveSaveAndReloadWithTheirTypes) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"Coins", 250}, {"negative", -7}, {"max", INT_MAX}, {"min", INT_MIN}};
    // Picks the edges of the format: 2.0f must not come back as an integer, 1e-45f is the smallest
    // denormal, and 16777217.f is 2^24 + 1, which a float cannot hold, so the literal is already
    // 16777216.
    const std::vector<std::pair<std::string, float>> floats = {
        {"two", 2.0f},       {"tenth", 0.1f},         {"negZero", -0.0f},  {"big", 1e20f},
        {"tiny", 1e-45f},    {"fltMax", FLT_MAX},     {"fltMin", FLT_MIN}, {"third", 1.f / 3.f},
        {"negative", -1.5f}, {"precise", 16777217.f}, {"pi", 3.14159265f}};
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"MusicPref", "On"},
        {"Purchased_Striker", "Striker1_Free-Striker3_200"},
        {"escapes", "quote \" backslash \\ newline \n tab \t nul-free"},
        {"unicode", "caf\xC3\xA9 \xE2\x9C\x93"},
        {"Level4", R"({"levelNo":4,"stars":2,"TotalCoins":0})"}};

    PlayerPrefs::Open(path_);
    // The prefixes keep the groups apart. Both ints and floats have a key "negative", and a key
    // holds one value of one type, so without them the float would replace the int.
    for (const auto& [key, value] : ints) PlayerPrefs::SetInt("i." + key, value);
    for (const auto& [key, value] : floats) PlayerPrefs::SetFloat("f." + key, value);
    for (const auto& [key, value] : strings) PlayerPrefs::SetString("s." + key, value);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path_);

    // The default 12345 is none of the stored values, so a lost key or a changed type cannot pass
    // as a correct read.
    for (const auto& [key, value] : ints) EXPECT_EQ(PlayerPrefs::GetInt("i." + key, 12345), value) << key;
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(Bits(PlayerPrefs::GetFloat("f." + key, 12345.f)), Bits(value)) << key;
        EXPECT_EQ(PlayerPrefs::GetInt("f." + key, 12345), 12345) << key << " must reload as a float";
    }
    for (const auto& [key, value] : strings) EXPECT_EQ(PlayerPrefs::GetString("s." + key, "?"), value) << key;
    EXPECT_TRUE(errors_.empty());
    EXPECT_TRUE(warnings_.empty());
}

// Draws raw 32-bit patterns, so denormals and extreme exponents turn up as well as everyday
// numbers. Patterns for infinity and NaN are dropped because SetFloat refuses them. The fixed seed
// makes a failure repeatable.
TEST_F(PlayerPrefsTest, AnyFiniteFloatReloadsBitForBit) {
    std::mt19937 rng(7);
    std::vector<float> values;
    while (values.size() < 5000) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f)) values.push_back(f);
    }
    PlayerPrefs::Open(path_);
    for (std::size_t i = 0; i < values.size(); ++i) PlayerPrefs::SetFloat(std::to_string(i), values[i]);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // NAN as the default can never match the bits of a finite value, so a missing key fails
        // here too.
        ASSERT_EQ(Bits(PlayerPrefs::GetFloat(std::to_string(i), NAN)), Bits(values[i])) << values[i];
    }
}

TEST_F(PlayerPrefsTest, FileIsOneObjectWithPlainJsonValues) {
    PlayerPrefs::Open(path_);
    PlayerPrefs::SetInt("Coins", 250);
    PlayerPrefs::SetFloat("Volume", 2.0f);
    PlayerPrefs::SetFloat("Tenth", 0.1f);
    PlayerPrefs::SetString("MusicPref", "On");
    ASSERT_TRUE(PlayerPrefs::Save());

    const std::string text = ReadText(path_);
    const auto doc = nlohmann::json::parse(text);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.size(), 4u);
    EXPECT_TRUE(doc["Coins"].is_number_integer());
    EXPECT_EQ(doc["Coins"], 250);
    EXPECT_TRUE(doc["Volume"].is_number_float());
    EXPECT_TRUE(doc["MusicPref"].is_string());
    // Readable floats: the shortest text, not the float's 17-digit double.
    EXPECT_NE(text.find("\"Volume\": 2.0"), std::string::npos) << text;
    // The comma pins the end of the number. Widened to a double, 0.1f prints as
    // 0.10000000149011612, which also begins with 0.1 and would pass without it. Another member
    // must follow "Tenth" for the comma to be there.
    EXPECT_NE(text.find("\"Tenth\": 0.1,"), std::string::npos) << text;
}

TEST_F(PlayerPrefsTest, AbsentKeysGiveTheDefault) {
    PlayerPrefs::Open(path_);
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("version"), "");
    EXPECT_EQ(PlayerPrefs::GetString("version", "0.0"), "0.0");
}

// Reads never convert between types, not even from int to float or from the string "12" to a
// number. Both rounds run the same checks, so a value may not change its type by going through the
// file.
TEST_F(PlayerPrefsTest, ReadingAnotherTypeGivesTheDefault) {
    PlayerPrefs::Open(path_);
    PlayerPrefs::SetInt("int", 5);
    PlayerPrefs::SetFloat("float", 1.5f);
    PlayerPrefs::SetString("string", "12");
    ASSERT_TRUE(PlayerPrefs::Save());

    for (bool reloaded : {false, true}) {
        SCOPED_TRACE(reloaded ? "after reload" : "in memory");
        if (reloaded) {
            PlayerPrefs::Close();
            PlayerPrefs::Open(path_);
        }
        EXPECT_EQ(PlayerPrefs::GetString("int", "d"), "d");
        EXPECT_EQ(PlayerPrefs::GetFloat("int", -1.f), -1.f);
        EXPECT_EQ(PlayerPrefs::GetInt("float", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetString("float", "d"), "d");
        EXPECT_EQ(PlayerPrefs::GetInt("string", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetFloat("string", -1.f), -1.f);
        // A mismatched read returns the default but leaves the entry in place, so HasKey and a
        // read can seem to disagree.
        for (const char* key : {"int", "float", "string"}) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    }
}

// All types share one set of keys, so the later SetString removes the int instead of living beside
// it.
TEST_F(PlayerPrefsTest, SettingAnotherTypeReplacesTheValue) {
    PlayerPrefs::Open(path_);
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::SetString("k", "one");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path_);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "one");
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
}

TEST_F(PlayerPrefsTest, DeletedKeysStayDeletedAfterReload) {
    PlayerPrefs::Open(path_);
    PlayerPrefs::SetInt("keep", 1);
    PlayerPrefs::SetInt("drop", 2);
    PlayerPrefs::SetString("dropToo", "x");
    // Saved before deleting, so that the keys are in the file and the next Save has to take them
    // out again.
    ASSERT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::DeleteKey("drop");
    PlayerPrefs::DeleteKey("dropToo");
    // Deleting an unknown key must do nothing, and must not disturb the save that follows.
    PlayerPrefs::DeleteKey("neverThere");
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path_);
    EXPECT_TRUE(PlayerPrefs::HasKey("keep"));
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));
    EXPECT_FALSE(PlayerPrefs::HasKey("dropToo"));

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path_);
    EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
    // An emptied store is written as an empty object, not as a file of no bytes; the latter would
    // count as damaged at the next Open.
    EXPECT_EQ(nlohmann::json::parse(ReadText(path_)), nlohmann::json::object());
}

TEST_F(PlayerPrefsTest, NonFiniteFloatsAreRefused) {
    PlayerPrefs::Open(path_);
    PlayerPrefs::SetFloat("Volume", 0.5f);
    // JSON has no notation for these values. Each of the three calls is refused with one warning
    // and leaves the earlier 0.5 in place, hence the count of 3 below.
    for (float bad : {NAN, INFINITY, -INFINITY}) PlayerPrefs::SetFloat("Volume", bad);
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.5f);
    EXPECT_EQ(warnings_.size(), 3u);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(nlohmann::json::parse(ReadText(path_))["Volume"].is_number_float());
}

TEST_F(PlayerPrefsTest, InvalidUtf8IsSavedAsReplacementCharacters) {
    PlayerPrefs::Open(path_);
    // The literal is split because a hex escape takes every hex digit that follows it: written in
    // one piece, the b would become part of the escape.
    PlayerPrefs::SetString("name",
                           "a\xFF"
                           "b");
    PlayerPrefs::SetInt("Coins", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path_);
    // The single bad byte comes back as the three bytes of U+FFFD. One broken string must not make
    // the whole save fail, which is why Coins is checked as well.
    EXPECT_EQ(PlayerPrefs::GetString("name"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 3);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

TEST_F(PlayerPrefsTest, BeforeOpenTheStoreWorksInMemoryAndSaveRefuses) {
    EXPECT_EQ(PlayerPrefs::FilePath(), "");
    PlayerPrefs::SetInt("Coins", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 5);
    // Without a path there is nowhere to write: Save returns false with one warning, and the value
    // stays readable in memory.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(PlayerPrefsTest, OpenLoadsTheFileInPlaceOfWhatWasInMemory) {
    WriteText(path_, R"({"Coins": 40})");
    PlayerPrefs::SetInt("Coins", 5);
    PlayerPrefs::SetInt("memoryOnly", 1);
    // Open replaces the contents rather than merging: Coins becomes 40 instead of 5, and the
    // unsaved memoryOnly is gone.
    PlayerPrefs::Open(path_);
    EXPECT_EQ(PlayerPrefs::FilePath(), path_);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 40);
    EXPECT_FALSE(PlayerPrefs::HasKey("memoryOnly"));
}

TEST_F(PlayerPrefsTest, CloseForgetsEverything) {
    PlayerPrefs::Open(path_);
    PlayerPrefs::SetInt("Coins", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::FilePath(), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    // Close drops the path along with the values, so a late Save cannot overwrite the file with an
    // empty store.
    EXPECT_FALSE(PlayerPrefs::Save());
    // ...but the file is still there for the next run.
    PlayerPrefs::Open(path_);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 5);
}

// A first start has no file, which is normal and must not log an error. Save, not Open, has to
// create the folders a and b on the way.
TEST_F(PlayerPrefsTest, MissingFileIsAnEmptyStoreAndSaveCreatesItsFolder) {
    const std::string nested = dir_ + "/a/b/prefs.json";
    PlayerPrefs::Open(nested);
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    EXPECT_TRUE(errors_.empty());
    PlayerPrefs::SetInt("Coins", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(nested);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 1);
}

// The id of a process that has ended (and been reaped).
long DeadPid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the test
    // process, which would otherwise run twice.
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait above matters: an unreaped child remains a zombie that still occupies its process
    // id.
    return child;
}

TEST_F(PlayerPrefsTest, OpenRemovesLeftoversOfAnInterruptedSaveOnly) {
    const std::string dead = std::to_string(DeadPid());
    WriteText(path_, R"({"Coins": 40})");
    // Cut off in the middle on purpose, like an interrupted write. Open must delete it and still
    // take 40 from the real file.
    WriteText(dir_ + "/.prefs.json.tmp-" + dead + "-0", R"({"Coins": 4)");
    // Belongs to another file in the same folder. It has the same dead process id, so only the
    // file name in front protects it from removal.
    WriteText(dir_ + "/.settings.json.tmp-" + dead + "-0", "{}");
    PlayerPrefs::Open(path_);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 40);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{".settings.json.tmp-" + dead + "-0", "prefs.json"}));
}

TEST_F(PlayerPrefsTest, ATemporaryOfALiveProcessIsKeptUnlessItIsHoursOld) {
    // A second process on the same folder may be writing its temporary right now.
    const std::string live = dir_ + "/.prefs.json.tmp-" + std::to_string(::getppid()) + "-3";
    // The parent of the test stands in for another running process: its id belongs to a live
    // process that is not the test itself.
    const std::string old = dir_ + "/.prefs.json.tmp-" + std::to_string(::getppid()) + "-4";
    const std::string unnamed = dir_ + "/.prefs.json.tmp-x";
    for (const auto& p : {live, old, unnamed}) WriteText(p, "{");
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    // Two of the three go: the one dated two hours back, although its process is alive, and the
    // one whose suffix holds no process id. The fresh file of the live process stays.
    EXPECT_EQ(engine::RemoveStaleTemporaries(path_), 2);
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{fs::path(live).filename().string()});
}

// ---------------------------------------------------------------------------------------------
// Damaged files

struct CorruptCase {
    const char* name;
    std::string text;
};
// Googletest prints a parameter through this function when it reports it. The name keeps the
// output short, as some of the texts run to hundreds of thousands of bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerPrefsCorruptTest : public PrefsFixture, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PlayerPrefsCorruptTest, IsMovedAsideAndTheStoreStartsEmpty) {
    const std::string& text = GetParam().text;
    WriteText(path_, text);

    PlayerPrefs::Open(path_);
    // Several of the texts do contain a readable Coins member. Nothing may be salvaged from a
    // damaged file, so the key has to be absent for them too.
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find(path_), std::string::npos) << errors_[0];

    const auto files = FilesInDir();
    // Exactly one file means the original was renamed, not copied, so prefs.json itself no longer
    // exists at this point.
    ASSERT_EQ(files.size(), 1u);
    const std::string prefix = "prefs.json.corrupt-";
    ASSERT_EQ(files[0].compare(0, prefix.size(), prefix), 0) << files[0];
    const std::string stamp = files[0].substr(prefix.size());
    EXPECT_FALSE(stamp.empty());
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
    // The copy must hold the original bytes unchanged, so that its contents can still be recovered
    // by hand.
    EXPECT_EQ(ReadText(dir_ + "/" + files[0]), text);

    // Usable at once, and saving does not touch the copy.
    PlayerPrefs::SetInt("Coins", 9);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    PlayerPrefs::Open(path_);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 9);
    EXPECT_EQ(ReadText(dir_ + "/" + files[0]), text);
}

// Valid JSON is not enough: Array, Number, String and Null parse but are no object, so they count
// as damaged. LongerThanTheCap is a well-formed object that fails by its size alone, because its
// padding already fills kMaxFileBytes. BinaryZeros needs the counted constructor, since a plain
// literal would end at its first zero byte. The names become part of the test names, so they may
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, PlayerPrefsCorruptTest,
    ::testing::Values(
        CorruptCase{"Empty", ""}, CorruptCase{"Garbage", "not json {"},
        CorruptCase{"Truncated", R"({"Coins": 250, "LastLe)"},
        CorruptCase{"TrailingJunk", R"({"Coins": 250}})"}, CorruptCase{"Array", R"([{"Coins": 250}])"},
        CorruptCase{"Number", "42"}, CorruptCase{"String", R"("Coins")"}, CorruptCase{"Null", "null"},
        CorruptCase{"BinaryZeros", std::string(4, '\0')}, CorruptCase{"InvalidUtf8", "{\"name\": \"a\xFF\"}"},
        // Printing this one for the "skipping key" warning used to
        // overflow the stack at every start.
        CorruptCase{"DeeplyNested", "{\"deep\":" + std::string(200000, '[') + std::string(200000, ']') + "}"},
        CorruptCase{"NumberOutOfRange", R"({"Coins": 1e999})"},
        CorruptCase{"LongerThanTheCap", R"({"Coins": 250, "pad": ")" +
                                            std::string(PlayerPrefs::Store::kMaxFileBytes, ' ') + "\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerPrefsTest, SecondCorruptFileKeepsTheFirstCopy) {
    WriteText(path_, "first {");
    PlayerPrefs::Open(path_);
    WriteText(path_, "second {");
    // Follows the first Open at once, so the second copy needs a name that is still free even when
    // hardly any time has passed.
    PlayerPrefs::Open(path_);

    const auto files = FilesInDir();
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::string> contents;
    for (const auto& name : files) contents.push_back(ReadText(dir_ + "/" + name));
    // Ordered by content, because the test does not rely on which of the two names sorts first.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first {", "second {"}));
}

TEST_F(PlayerPrefsTest, UnsupportedMembersAreSkippedAndTheRestLoads) {
    // The integer limits load, and one step past either of them is skipped rather than wrapped or
    // turned into a float. 3.4028236e38 lies just above FLT_MAX, about 3.4028235e38, and would
    // become infinity as a float, although it fits a double.
    WriteText(path_, R"({
        "Coins": 250, "MusicPref": "Off", "Volume": 0.25, "unsignedMax": 2147483647, "intMin": -2147483648,
        "flag": true, "nothing": null, "list": [1, 2], "nested": {"a": 1},
        "tooBig": 2147483648, "tooSmall": -2147483649, "hugeFloat": 1e300, "justTooBig": 3.4028236e38
    })");
    PlayerPrefs::Open(path_);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 250);
    EXPECT_EQ(PlayerPrefs::GetString("MusicPref"), "Off");
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("unsignedMax"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("intMin"), INT_MIN);
    for (const char* key :
         {"flag", "nothing", "list", "nested", "tooBig", "tooSmall", "hugeFloat", "justTooBig"}) {
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    }
    // One warning for each of the eight skipped keys. A member that cannot be used does not make
    // the file damaged, so no error is logged and nothing is moved aside.
    EXPECT_EQ(warnings_.size(), 8u);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, ASymbolicLinkStaysALinkAndItsTargetIsSaved) {
    fs::create_directory(dir_ + "/elsewhere");
    const std::string target = dir_ + "/elsewhere/my-prefs.json";
    WriteText(target, R"({"Coins": 5})");
    // The relative target is resolved from the folder of the link, not from the working directory
    // of the process, so Save has to resolve it the same way.
    fs::create_symlink("elsewhere/my-prefs.json", path_);

    PlayerPrefs::Open(path_);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 5);
    PlayerPrefs::SetInt("Coins", 6);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Renaming a temporary onto path_ would put a regular file in place of the link and leave the
    // target with the old value. The rename therefore has to happen at the target.
    EXPECT_TRUE(fs::is_symlink(path_));
    // A second store reads the target directly, so the 6 comes from the file and not from the
    // memory of the static store.
    PlayerPrefs::Store onDisk;
    onDisk.Open(target);
    EXPECT_EQ(onDisk.GetInt("Coins"), 6);
}

TEST_F(PlayerPrefsTest, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::file_type kept;
    };
    const std::vector<Case> cases = {
        // A FIFO used to block the start; /dev/zero to exhaust the memory.
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", path_); }, fs::file_type::symlink},
        {"folder", [&] { fs::create_directory(path_); }, fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a symbolic link itself and does not follow it, so the device behind
        // the second case is left alone.
        fs::remove_all(path_);
        // Each case expects exactly one error from its own Open, so messages from the case before
        // must not be counted.
        errors_.clear();
        c.make();
        PlayerPrefs::Open(path_);
        EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
        EXPECT_EQ(errors_.size(), 1u);
        PlayerPrefs::SetInt("Coins", 1);
        // Save must refuse as well: a rename would succeed over the fifo or the link and destroy
        // it. The value set just before stays in memory.
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 1);
        // symlink_status looks at the link itself; status would follow it and report the device
        // instead.
        EXPECT_EQ(fs::symlink_status(path_).type(), c.kept);
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, UnreadablePathLogsAndStartsEmpty) {
    fs::create_directory(path_);  // a folder where the file should be
    PlayerPrefs::Open(path_);
    EXPECT_EQ(errors_.size(), 1u);
    PlayerPrefs::SetInt("Coins", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 1);
    EXPECT_TRUE(fs::is_directory(path_));
}

// ---------------------------------------------------------------------------------------------
// Injected write failures: the old file must stay whole and Save must say it failed.

int fsyncCalls = 0;

struct FailureCase {
    const char* name;
    FileOps ops;
    bool oldFileKept;  // false: the failure comes after the rename
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Starts from the real system calls and swaps only write, so opening, flushing and renaming still
// act on real files and the failure stays confined to one step.
FileOps WithWrite(std::function<ssize_t(int, const void*, std::size_t)> write) {
    FileOps ops = FileOps::System();
    ops.write = std::move(write);
    return ops;
}

// Fails the nth fsync (1: the file, 2: its folder) with `error`.
FileOps FailingFsync(int nth, int error) {
    FileOps ops = FileOps::System();
    // The count is a global rather than part of the lambda, so copies of the ops share it. A test
    // must set it to 0 first, or calls counted by an earlier case would shift which one is the
    // nth.
    ops.fsync = [nth, error](int fd) {
        // Only the call that matches fails. With nth = 2 the first call reaches the real fsync,
        // the second fails, and any later one works again.
        if (++fsyncCalls == nth) {
            errno = error;
            return -1;
        }
        return ::fsync(fd);
    };
    return ops;
}

std::vector<FailureCase> FailureCases() {
    FileOps renameFails = FileOps::System();
    // Sets errno as the real call would, since a return of -1 alone carries no reason.
    renameFails.rename = [](const char*, const char*) {
        errno = EACCES;
        return -1;
    };
    // The cases follow the order of a save: write, flush the file, rename, flush the folder. Up to
    // and including the rename the old file is untouched; only the last case fails with the new
    // file already in place. WriteMakesNoProgress returns 0 without an error, which must end in a
    // failure and not in an endless loop.
    return {
        {"FullDiskAtOnce", WithWrite([](int, const void*, std::size_t) -> ssize_t {
             errno = ENOSPC;
             return -1;
         }),
         true},
        {"FullDiskHalfway", WithWrite([](int fd, const void* data, std::size_t size) -> ssize_t {
             // The first chunk lands; the disk fills on the next one.
             if (size > 8) return ::write(fd, data, 8);
             // Reached once 8 bytes or fewer are asked for. With 20 bytes to write, the calls for
             // 20 and for 12 each land 8, and the call for the last 4 fails.
             errno = ENOSPC;
             return -1;
         }),
         true},
        {"WriteMakesNoProgress", WithWrite([](int, const void*, std::size_t) -> ssize_t { return 0; }), true},
        {"FileFsyncFails", FailingFsync(1, EIO), true},
        {"RenameFails", renameFails, true},
        {"FolderFsyncFails", FailingFsync(2, EIO), false},
    };
}

class PlayerPrefsSaveFailureTest : public PrefsFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlayerPrefsSaveFailureTest, SaveReportsItAndKeepsTheChangesForTheNextSave) {
    PlayerPrefs::Open(path_);
    PlayerPrefs::SetInt("Coins", 100);
    PlayerPrefs::SetString("LastLevel", "old");
    ASSERT_TRUE(PlayerPrefs::Save());
    // The text of a good save, compared byte for byte later to show that a failed one did not
    // touch the file.
    const std::string oldText = ReadText(path_);

    PlayerPrefs::SetInt("Coins", 150);
    PlayerPrefs::SetString("LastLevel", "new");
    PlayerPrefs::SetFloat("added", 1.5f);
    fsyncCalls = 0;
    {
        // Lives only inside the braces, so the real calls are back for the later Save, which has
        // to succeed.
        ScopedFileOps failing(GetParam().ops);
        EXPECT_FALSE(PlayerPrefs::Save());
    }
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"prefs.json"}) << "no temporary may be left behind";
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 150) << "memory keeps the new values";

    // Reading through the static store would reload it and throw away the unsaved changes that the
    // last part of the test needs.
    PlayerPrefs::Store onDisk;
    onDisk.Open(path_);
    if (GetParam().oldFileKept) {
        EXPECT_EQ(ReadText(path_), oldText);
        EXPECT_EQ(onDisk.GetInt("Coins"), 100);
        EXPECT_EQ(onDisk.GetString("LastLevel"), "old");
        EXPECT_FALSE(onDisk.HasKey("added"));
    } else {
        // The rename had already happened when the folder flush failed, so the file shows the new
        // values although Save returned false: it cannot promise that the rename survives a power
        // loss.
        EXPECT_EQ(onDisk.GetInt("Coins"), 150);
    }

    // The store is still dirty, so the next Save writes even without a new change.
    ASSERT_TRUE(PlayerPrefs::Save());
    // Opening the same Store again replaces what it loaded earlier, so these reads see the file
    // from the second Save.
    onDisk.Open(path_);
    EXPECT_EQ(onDisk.GetInt("Coins"), 150);
    EXPECT_EQ(onDisk.GetString("LastLevel"), "new");
    EXPECT_EQ(onDisk.GetFloat("added"), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Injected, PlayerPrefsSaveFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// File helpers

using FileUtilTest = PrefsFixture;

TEST_F(FileUtilTest, WriteFileDurablyReplacesTheFileAndLeavesNothingElse) {
    std::string error;
    ASSERT_TRUE(engine::WriteFileDurably(path_, "first", &error)) << error;
    ASSERT_TRUE(engine::WriteFileDurably(path_, std::string(100000, 'x'), &error)) << error;
    EXPECT_EQ(ReadText(path_), std::string(100000, 'x'));
    // A shorter text after a longer one must leave no tail behind, and no text at all is valid
    // content at this level.
    ASSERT_TRUE(engine::WriteFileDurably(path_, "", &error)) << error;
    EXPECT_EQ(ReadText(path_), "");
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"prefs.json"});
}

TEST_F(FileUtilTest, ShortWritesAreContinued) {
    // Each call takes one byte, so the 14 bytes of the text need 14 calls. The writer has to move
    // on by the count returned: starting again from the beginning would repeat the first brace.
    ScopedFileOps oneByteAtATime(
        WithWrite([](int fd, const void* data, std::size_t) { return ::write(fd, data, 1); }));
    ASSERT_TRUE(engine::WriteFileDurably(path_, "{\"Coins\": 250}"));
    EXPECT_EQ(ReadText(path_), "{\"Coins\": 250}");
}

TEST_F(FileUtilTest, FolderThatCannotBeFlushedAtAllIsNotAnError) {
    fsyncCalls = 0;
    // EINVAL says that this folder does not support flushing, which is tolerated. A real I/O error
    // at the same step, EIO in FolderFsyncFails, does fail the save.
    ScopedFileOps noFolderFsync(FailingFsync(2, EINVAL));
    EXPECT_TRUE(engine::WriteFileDurably(path_, "x"));
}

TEST_F(FileUtilTest, ScopedFileOpsRestoresThePreviousOps) {
    {
        ScopedFileOps outer(WithWrite([](int, const void*, std::size_t) -> ssize_t { return 0; }));
        {
            ScopedFileOps inner(FileOps::System());
            EXPECT_TRUE(engine::WriteFileDurably(path_, "inner"));
        }
        // Fails only if the end of the inner scope put the outer ops back. Resetting to the system
        // calls instead would let this write succeed.
        EXPECT_FALSE(engine::WriteFileDurably(path_, "outer"));
    }
    EXPECT_TRUE(engine::WriteFileDurably(path_, "after"));
    EXPECT_EQ(ReadText(path_), "after");
}

TEST_F(FileUtilTest, BadTargetsFailWithAReason) {
    // A folder that does not exist, a path without a file name, and no path at all. Unlike
    // PlayerPrefs::Save, WriteFileDurably does not create the missing folder.
    for (const std::string& target : {dir_ + "/missing/prefs.json", dir_ + "/", std::string()}) {
        std::string error;
        EXPECT_FALSE(engine::WriteFileDurably(target, "x", &error)) << target;
        EXPECT_FALSE(error.empty()) << target;
    }
    EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(FileUtilTest, ReadFileFailsOnMissingFilesAndFolders) {
    // Filled beforehand to show that a failed read clears the output, so a caller that ignores the
    // result does not go on with old text.
    std::string out = "stale";
    EXPECT_FALSE(engine::ReadFile(dir_ + "/missing", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(engine::ReadFile(dir_, out));
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string why;
    // Opening a fifo for reading normally blocks until a writer appears, so the test would hang
    // here if ReadFile did not guard against it.
    EXPECT_FALSE(engine::ReadFile(fifo, out, engine::kDefaultReadLimit, &why));
    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_FALSE(engine::ReadFile("/dev/zero", out, engine::kDefaultReadLimit, &why));
    WriteText(path_, "12345");
    // The limit is inclusive: five bytes fail with a limit of 4 and succeed with 5. Going over it
    // yields no text at all, not the first four bytes.
    EXPECT_FALSE(engine::ReadFile(path_, out, 4, &why));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(engine::ReadFile(path_, out, 5));
    // The explicit length 3 keeps the zero byte and the b; built from the literal alone, the
    // string would stop after the a.
    WriteText(path_, std::string("a\0b", 3));
    ASSERT_TRUE(engine::ReadFile(path_, out));
    EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST_F(FileUtilTest, AFolderLockIsHeldByOneHolderAtATime) {
    using Result = engine::FolderLock::Result;
    engine::FolderLock first, second;
    ASSERT_EQ(first.TryLock(dir_, "test.lock"), Result::Locked);
    long holder = 0;
    std::string error;
    // Two objects in one process must exclude each other as well. A lock owned by the process,
    // such as an fcntl record lock, would be granted a second time here.
    EXPECT_EQ(second.TryLock(dir_, "test.lock", &error, &holder), Result::InUse);
    EXPECT_EQ(holder, ::getpid());
    EXPECT_FALSE(error.empty());

    // In another process too; and a holder that ends (even killed) frees it.
    const pid_t child = ::fork();
    if (child == 0) {
        engine::FolderLock inChild;
        // The result travels back as the exit code, because an assertion failing in the child
        // would never reach the test process.
        _exit(inChild.TryLock(dir_, "test.lock") == Result::InUse ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    first.Unlock();
    EXPECT_EQ(second.TryLock(dir_, "test.lock"), Result::Locked);
    // second still holds the lock on dir_ here. A failed attempt elsewhere gives that up too, so
    // afterwards the object holds nothing.
    EXPECT_EQ(second.TryLock(dir_ + "/missing", "test.lock", &error), Result::Unavailable);
    EXPECT_FALSE(second.locked());
}

TEST_F(FileUtilTest, EnsureDirectoryCreatesParentsButNotOverAFile) {
    EXPECT_TRUE(engine::EnsureDirectory(dir_ + "/a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir_ + "/a/b/c"));
    // Asking for a folder that already exists counts as success, so callers need not check first.
    EXPECT_TRUE(engine::EnsureDirectory(dir_ + "/a/b/c"));
    WriteText(path_, "x");
    EXPECT_FALSE(engine::EnsureDirectory(path_));
    // The parent is a regular file, so nothing can be created below it; this must return false
    // like the case above.
    EXPECT_FALSE(engine::EnsureDirectory(path_ + "/below"));
    EXPECT_FALSE(engine::EnsureDirectory(""));
}

}  // namespace

// Reading one root member of a JSON object file through the record index.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/JsonRecordFile.h"
#include "engine/Resources.h"

using engine::JsonRecordFile;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Checks that JsonRecordFile, which fetches a single root member of a JSON file, agrees with
// parsing the whole document. The fixture gives each test a folder of its own and writes small
// files there, which are read by path with ReadFile. The reader keeps an index between calls,
// shared by the whole process, so Forget is called around each test to stop one from seeing the
// index of another. The last test uses Read with a resource name instead and compares each record
// of a shipped file.
class JsonRecordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random suffix keeps test runs that happen at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("kestrun-records-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        JsonRecordFile::Forget();
    }
    void TearDown() override {
        JsonRecordFile::Forget();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string Write(const std::string& text) {
        fs::path p = folder / "records.json";
        // Binary mode keeps line ends as given. The stream is a temporary, so it is flushed and
        // closed at the end of this statement, before the path is handed to a reader.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        return p.string();
    }
    fs::path folder;
};

TEST_F(JsonRecordFileTest, FindsTheMemberAsParsingWould) {
    struct Case {
        const char* what;
        std::string file, key;
        JsonRecordFile::Status status;
        std::string value;  // JSON text of the expected value, when found
    };
    using S = JsonRecordFile::Status;
    std::vector<Case> cases = {
        {"plain records", R"({"A":{"x":1},"B":[1,2,3],"C":3.5})", "B", S::Found, "[1,2,3]"},
        {"last member", R"({"A":1,"B":true})", "B", S::Found, "true"},
        {"spaces and lines", "{\n  \"A\" :\t{ \"y\" : [ ] } ,\r\n \"B\" : null\n}\n", "A", S::Found,
         R"({"y":[]})"},
        {"braces and quotes inside strings", R"({"A":{"s":"}]\"{["},"B":"x\\"})", "B", S::Found, R"("x\\")"},
        {"a member nested deeper is not a root member", R"({"A":{"B":1}})", "B", S::NoMember, ""},
        {"an escaped key", R"({"Level\u0031":7})", "Level1", S::Found, "7"},
        {"a duplicate key: the last counts", R"({"A":1,"B":2,"A":3})", "A", S::Found, "3"},
        {"byte-order mark", "\xEF\xBB\xBF{\"A\":1}", "A", S::Found, "1"},
        {"empty object", "{}", "A", S::NoMember, ""},
        {"an array root", R"([{"A":1}])", "A", S::NotAnObject, ""},
        {"broken after the record", R"({"A":1,"B":)", "A", S::NotAnObject, ""},
        {"trailing garbage", R"({"A":1} x)", "A", S::NotAnObject, ""},
        {"empty file", "", "A", S::NotAnObject, ""},
    };
    for (const Case& c : cases) {
        // All cases reuse one path, so without this a case could meet the index of the file before
        // it.
        JsonRecordFile::Forget();
        auto r = JsonRecordFile::ReadFile(Write(c.file), c.key);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == S::Found) {
            // Both sides are parsed, so spaces inside the stored record do not matter.
            EXPECT_EQ(Json::parse(r.text), Json::parse(c.value)) << c.what;
        }
    }
    EXPECT_EQ(JsonRecordFile::ReadFile((folder / "absent.json").string(), "A").status, S::NoFile);
}

TEST_F(JsonRecordFileTest, AChangedFileIsIndexedAgain) {
    std::string path = Write(R"({"A":1,"B":2})");
    EXPECT_EQ(JsonRecordFile::ReadFile(path, "B").text, "2");
    // Same size, other content and time: the old offsets would point at the wrong bytes.
    std::string next = R"({"B":9,"A":1})";
    fs::path tmp = folder / "next.json";
    std::ofstream(tmp, std::ios::binary) << next;
    // The rename puts another file in place of the old one under the same path, whereas the Write
    // below changes the file in place. Both must be noticed.
    fs::rename(tmp, path);
    EXPECT_EQ(JsonRecordFile::ReadFile(path, "B").text, "9");
    Write("not json");
    EXPECT_EQ(JsonRecordFile::ReadFile(path, "B").status, JsonRecordFile::Status::NotAnObject);
}

// The shipped level file: every record read alone equals the record of the whole document.
TEST(JsonRecordFileShipped, EveryLevelRecordMatchesTheWholeParse) {
    JsonRecordFile::Forget();
    auto text = engine::Resources::LoadText("Json/save");
    ASSERT_TRUE(text);
    Json root = Json::parse(*text);
    // Guards against an empty or cut-down file, for which the loop below would pass without
    // checking much.
    ASSERT_GE(root.size(), 60u);
    for (auto it = root.begin(); it != root.end(); ++it) {
        auto r = JsonRecordFile::Read("Json/save", it.key());
        ASSERT_EQ(r.status, JsonRecordFile::Status::Found) << it.key();
        EXPECT_EQ(Json::parse(r.text), it.value()) << it.key();
    }
}

}  // namespace

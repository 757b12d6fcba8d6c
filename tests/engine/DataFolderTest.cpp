// Where the packaged data is found: the first candidate folder that holds the marker file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "support/TempDir.h"

using engine::Application;

TEST(DataFolder, TheFirstCandidateHoldingTheMarkerWins) {
    testsupport::TempDir dir;
    for (const char* with : {"beside", "share"}) {
        std::filesystem::create_directories(dir.path() / with / "Json");
        std::ofstream(dir.path() / with / "Json" / "save.json") << "{}";
    }
    std::filesystem::create_directories(dir.path() / "empty");
    auto at = [&](const char* name) { return (dir.path() / name).string(); };
    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        std::string found;
    };
    std::vector<Case> cases = {
        {"beside the binary first", {at("beside"), at("share")}, at("beside")},
        {"a folder without the marker is passed over", {at("empty"), "", at("missing"), at("share")}, at("share")},
        {"none holds it: the last, so messages name a place", {at("empty"), at("missing")}, at("missing")},
        {"no candidates", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Application::FindDataFolder(c.candidates, "Json/save.json"), c.found) << c.what;
    EXPECT_FALSE(Application::ExecutableFolder().empty());
}

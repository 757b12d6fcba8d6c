// Where the packaged data is found: the first candidate folder that holds the marker file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using engine::Application;

TEST(DataFolder, TheFirstCandidateHoldingTheMarkerWins) {
    testsupport::TempDir dir;
    // Both folders get the marker, so nothing but the order of the candidates can decide between
    // them.
    for (const char* with : {"beside", "share"}) {
        std::filesystem::create_directories(dir.path() / with / "Json");
        std::ofstream(dir.path() / with / "Json" / "save.json") << "{}";
    }
    // "empty" exists without the marker, while "missing" is not created at all; the cases need
    // both to tell a folder that exists from one that holds the file.
    std::filesystem::create_directories(dir.path() / "empty");
    auto at = [&](const char* name) { return (dir.path() / name).string(); };
    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        std::string found;
        // A case that gives no fourth value looks for this file. The last case overrides it with
        // an empty marker, and then existence alone decides.
        std::string marker = "Json/save.json";
    };
    std::vector<Case> cases = {
        {"beside the binary first", {at("beside"), at("share")}, at("beside")},
        {"a folder without the marker is passed over",
         {at("empty"), "", at("missing"), at("share")},
         at("share")},
        {"none holds it: the last, so messages name a place", {at("empty"), at("missing")}, at("missing")},
        {"no candidates", {}, ""},
        {"no marker: the first folder that exists",
         {"", at("missing"), at("empty"), at("share")},
         at("empty"),
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Application::FindDataFolder(c.candidates, c.marker), c.found) << c.what;
    // This folder differs from machine to machine, so the test can ask no more than that it is not
    // empty.
    EXPECT_FALSE(Application::ExecutableFolder().empty());
}

// The save folder is named after the product the app sets, also when it was asked for before;
// a folder the app set itself stays.
TEST(DataFolder, TheDefaultSaveFolderFollowsTheProduct) {
    testsupport::ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    // Product and save path are static state that outlives this test, so both are kept here and
    // put back at the end.
    const engine::ProductInfo before = Application::product();
    const std::string set = Application::persistentDataPath();
    // An empty path withdraws a chosen one, so the path is derived from the product again.
    Application::SetPersistentDataPath("");

    engine::ProductInfo first;
    first.dataFolderName = "first";
    Application::SetProduct(first);
    // Asking here matters: the next SetProduct has to change a path that was already handed out.
    EXPECT_EQ(Application::persistentDataPath(), "/xdg/first");
    engine::ProductInfo second;
    second.dataFolderName = "second";
    Application::SetProduct(second);
    EXPECT_EQ(Application::persistentDataPath(), "/xdg/second");
    {
        testsupport::ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
        testsupport::ScopedEnv home("HOME", "/home/player");
        // The product is set again after the environment has changed, and the path then comes from
        // HOME. The test does not settle whether the path would follow without this call.
        Application::SetProduct(second);
        EXPECT_EQ(Application::persistentDataPath(), "/home/player/.local/share/second");
    }
    // A path chosen outright outranks the product: if the next SetProduct still had a say, the
    // answer would be /xdg/first.
    Application::SetPersistentDataPath("/chosen");
    Application::SetProduct(first);
    EXPECT_EQ(Application::persistentDataPath(), "/chosen");

    Application::SetProduct(before);
    Application::SetPersistentDataPath(set);
}

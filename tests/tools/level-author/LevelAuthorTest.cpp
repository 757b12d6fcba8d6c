// Level sources: what the format accepts and refuses, where pieces land, and what the game then
// loads from the compiled file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/bundle/Bundle.h"
#include "engine/bundle/BundlePack.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PlayScene.h"
#include "support/TempDir.h"
#include "tools/level-author/AuthoringScene.h"
#include "tools/level-author/LevelAuthor.h"
#include "tools/level-author/LevelSource.h"

using levelauthor::AuthoringScene;
using levelauthor::LevelAuthor;
using levelauthor::LevelSource;

namespace {

const char* kBoard =
    "layer:\n"
    "|#####|\n"
    "|#.T.#|\n"
    "|#...#|\n"
    "|#.S.#|\n"
    "|#####|\n";

// The file name is fixed because it matters: the level number 4 and the "level04.txt:" in front of
// messages come from it.
std::optional<LevelSource> Parse(const std::string& text, std::vector<std::string>& errors) {
    return LevelSource::Parse(text, "level04.txt", game::PlayScene::TilePalette(), errors);
}

void ExpectNear(engine::Vec3 a, engine::Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// One source that uses most of the format at once: header keys, a theme for the whole level and
// one for a single layer, a legend, and an obstacle given both as a line and as a marker.
TEST(LevelSourceTest, ReadsLayersLegendsMarkersAndObstacles) {
    std::vector<std::string> errors;
    auto level = Parse(
        "name: Test\ntheme: amber\ncamera: 8.5\nobstacle: left 1.5 2.5 30\n"
        "layer:\n|#####|\n|#.T.#|\n|#R..#|\n|#.S.#|\n|#####|\n"
        "layer: lime\nlegend: %=Wall_Magenta\n|     |\n| :   |\n|  .% |\n",
        errors);
    // Stops here on failure, since everything below dereferences the level. The first error is
    // read only if there is one.
    ASSERT_TRUE(level) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(level->number, 4);
    EXPECT_EQ(level->name, "Test");
    ASSERT_TRUE(level->cameraSize);
    EXPECT_FLOAT_EQ(*level->cameraSize, 8.5f);
    ASSERT_EQ(level->layers.size(), 2u);
    // All 25 cells of the 5 x 5 layer: T, R and S count too, because a marker leaves floor beneath
    // it.
    EXPECT_EQ(level->layers[0].size(), 25u);
    // Layers line up at the top; y counts from the bottom row.
    auto has = [&](int layer, int x, int y, const std::string& tile) {
        // Looks up one cell by its coordinates. An empty cell and a cell with a different tile
        // both give false.
        for (const auto& c : level->layers[layer])
            if (c.x == x && c.y == y) return c.tile == tile;
        return false;
    };
    EXPECT_TRUE(has(0, 0, 0, "Wall_Amber"));
    EXPECT_TRUE(has(0, 2, 1, "Floor_Amber")) << "floor under the striker";
    // The second layer has only three rows, and these take y 4, 3 and 2 of the five-row board. The
    // ':' in its middle row at column 1 is therefore cell (1, 3); counted from its own bottom row
    // it would be (1, 1).
    EXPECT_TRUE(has(1, 1, 3, "Deco_Dots"));
    EXPECT_TRUE(has(1, 3, 2, "Wall_Magenta")) << "legend";
    EXPECT_TRUE(has(1, 2, 2, "Floor_Lime")) << "the layer's own theme";
    // Only ':', '.' and '%' make cells; the spaces around them leave holes.
    EXPECT_EQ(level->layers[1].size(), 3u);
    // Pieces stand at cell centres: the marker in cell (2, 1) becomes (2.5, 1.5).
    EXPECT_FLOAT_EQ(level->striker.x, 2.5f);
    EXPECT_FLOAT_EQ(level->striker.y, 1.5f);
    EXPECT_FLOAT_EQ(level->target.y, 3.5f);
    // The header line comes first and the R marker second. R sits in column 1 of the middle row,
    // so it gives a right obstacle at (1.5, 2.5).
    ASSERT_EQ(level->obstacles.size(), 2u);
    EXPECT_FALSE(level->obstacles[0].right);
    EXPECT_FLOAT_EQ(level->obstacles[0].angle, 30);
    EXPECT_TRUE(level->obstacles[1].right);
    EXPECT_FLOAT_EQ(level->obstacles[1].at.x, 1.5f);
    EXPECT_FLOAT_EQ(level->obstacles[1].at.y, 2.5f);
}

TEST(LevelSourceTest, RefusesBrokenSourcesWithTheLine) {
    // The message is a part of the expected error. Where it starts with the file name it also
    // fixes the line, counted from 1, and columns count from 1 inside the bars: in |#.TX#| the X
    // is column 4.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string("theme: teal\n") + kBoard, "level04.txt:1: unknown theme 'teal'"},
        {"layer:\n|#####|\n|#.TX#|\n|#.S.#|\n|#####|\n", "level04.txt:3: unknown cell 'X' in column 4"},
        {std::string("|###|\n") + kBoard, "level04.txt:1: board row before"},
        {"layer:\n|#####|\n|#STS#|\n|#####|\n", "striker placed twice"},
        {"layer:\n|#####|\n|#.S.#|\n|#####|\n", "no target"},
        {std::string("camera: -2\n") + kBoard, "level04.txt:1: camera size must be above 0"},
        {std::string("grid-scale: 1 2 3 4\n") + kBoard, "grid-scale takes 1 or 2 or 3 numbers"},
        {std::string("grid-position: 1 x\n") + kBoard, "'x' is not a number"},
        {std::string("obstacle: up 1 1\n") + kBoard, "expected 'right' or 'left'"},
        // Converting this to a cell number was undefined behaviour.
        {std::string("obstacle: left 999e7 4\n") + kBoard,
         "level04.txt:1: obstacle: '999e7' is beyond 100000"},
        {std::string("striker: -3e9 1\n") + kBoard, "'-3e9' is beyond 100000"},
        {std::string("layer:\nlegend: %=Nope\n") + kBoard, "no tile named 'Nope'"},
        {std::string("frobnicate: 1\n") + kBoard, "unknown key 'frobnicate'"},
        {"striker: 0.5 0.5\nlayer:\n|#####|\n|#.T.#|\n|#####|\n", "striker at (0.5, 0.5) is inside a wall"},
        {std::string("obstacle: right 9 9\n") + kBoard, "obstacle at (9, 9) is off the board"},
        {"layer:\n|#####|\n|#.T.#|\n|..S.#|\n|#####|\n", "the walls leave the board open"},
        {"layer:\n|#######|\n|#.#.T.#|\n|#S#...#|\n|#######|\n", "the target cannot be reached"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(Parse(c.text, errors)) << c.message;
        bool found = false;
        // Searches all errors and not just the first, because one broken source may give several
        // messages.
        for (const auto& e : errors) found = found || e.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << "expected '" << c.message << "', got "
                           << (errors.empty() ? "nothing" : errors[0]);
    }
}

// Turning by 90 degrees takes an offset (x, y) from the board's centre to (-y, x). The centre of
// the 5 x 5 board is (2.5, 2.5), so the striker at offset (0, -1) lands on (1, 0) and the target
// at (0, 1) on (-1, 0).
TEST(AuthoringSceneTest, AnOddBoardIsCentredAndPiecesTurnWithIt) {
    std::vector<std::string> errors;
    auto level = Parse(std::string("grid-rotation: 90\nobstacle: left 1.5 1.5 30\n") + kBoard, errors);
    ASSERT_TRUE(level);
    auto p = AuthoringScene::Place(*level);
    // 5 x 5 cells: the board object moves half a cell so the board's centre is the origin.
    ExpectNear(p.gridPosition + p.rotation * engine::Vec3{0.5f, 0.5f, 0}, {0, 0, 0}, "board centre");
    ExpectNear(p.ToWorld(level->striker), {1, 0, 0}, "striker");
    ExpectNear(p.ToWorld(level->target), {-1, 0, 0}, "target");
    // A 10 x 14 board needs size 10 to keep half a cell at the sides at 9:16.
    std::string tall = "layer:\n";
    // Builds 14 rows of 10 cells: full walls for the first and last row, and floor between two
    // walls for the others. No row holds a marker, so striker and target are given by their keys
    // below.
    for (int row = 0; row < 14; ++row) tall += row == 0 || row == 13 ? "|##########|\n" : "|#........#|\n";
    auto big = Parse("striker: 2.5 2.5\ntarget: 5.5 9.5\n" + tall, errors);
    ASSERT_TRUE(big) << errors.back();
    // Half the width plus half a cell is 5.5. With the size taken as half the view's height, 9:16
    // needs at least 5.5 * 16 / 9 = 9.78, and size 10 shows 5.625 to each side. The height needs
    // only 7, so the width decides.
    EXPECT_FLOAT_EQ(AuthoringScene::Place(*big).fittedCameraSize, 10);
}

// Each test has its own temporary folder, with the sources in "levels" and the outputs beside it.
class LevelAuthorTest : public ::testing::Test {
  protected:
    // Writing a name again replaces the earlier text, which tests use to change a source after it
    // was compiled.
    void WriteSource(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir.path() / "levels");
        std::ofstream(dir.path() / "levels" / name) << text;
    }
    std::string Read(const std::string& path) {
        std::string text;
        engine::ReadFile(path, text);
        return text;
    }
    testsupport::TempDir dir;
};

TEST_F(LevelAuthorTest, CompilingIsReproducibleAndABrokenSourceWritesNothing) {
    WriteSource("level01.txt", kBoard);
    WriteSource("level02.txt", std::string("theme: lime\n") + kBoard);
    // Lies among the sources to show that a file not named like a level is passed over; read as a
    // level, it would make the compile fail.
    WriteSource("notes.txt", "not a level");
    std::vector<std::string> log;
    ASSERT_TRUE(LevelAuthor::Compile({dir.file("levels")}, dir.file("a.json"), true, log));
    ASSERT_TRUE(LevelAuthor::Compile({dir.file("levels")}, dir.file("b.json"), true, log));
    // Without this, two outputs that are both missing or empty would count as equal below.
    EXPECT_FALSE(Read(dir.file("a.json")).empty());
    EXPECT_EQ(Read(dir.file("a.json")), Read(dir.file("b.json")));
    // Into the existing file: the same bytes again.
    ASSERT_TRUE(LevelAuthor::Compile({dir.file("levels")}, dir.file("a.json"), false, log));
    EXPECT_EQ(Read(dir.file("a.json")), Read(dir.file("b.json")));

    WriteSource("level03.txt", "layer:\n|#?#|\n");
    log.clear();
    // Two of the three sources are still good, yet nothing may be written: one broken level fails
    // the whole compile, so no file with a level missing can appear.
    EXPECT_FALSE(LevelAuthor::Compile({dir.file("levels")}, dir.file("c.json"), true, log));
    EXPECT_FALSE(std::filesystem::exists(dir.file("c.json")));
    // The check also returns 1 for a source that does not read, though a.json is there from
    // before.
    EXPECT_EQ(LevelAuthor::Main({"--check", dir.file("levels"), dir.file("a.json")}), 1);
}

// Goes through the results of --check: 0 when the file matches its sources, 1 when it is behind
// them, 2 when the command line lacks the file to check.
TEST_F(LevelAuthorTest, CheckFailsWhenTheFileIsBehindItsSources) {
    WriteSource("level01.txt", kBoard);
    std::vector<std::string> log;
    ASSERT_TRUE(LevelAuthor::Compile({dir.file("levels")}, dir.file("save.json"), true, log));
    EXPECT_EQ(LevelAuthor::Main({"--check", dir.file("levels"), dir.file("save.json")}), 0);
    // Changes the source but leaves save.json alone, so the two now differ in the camera size.
    WriteSource("level01.txt", std::string("camera: 12\n") + kBoard);
    EXPECT_EQ(LevelAuthor::Main({"--check", dir.file("levels"), dir.file("save.json")}), 1);
    EXPECT_EQ(LevelAuthor::Main({"--check", dir.file("levels")}), 2);
}

// Follows a level through the whole chain: source text, compiled file, the game's own loading,
// objects in the scene. The expected places are worked out by hand from the text, so an error
// shared by writer and reader would still show.
TEST_F(LevelAuthorTest, TheGameShowsWhatTheSourceSays) {
    WriteSource(
        "level01.txt",
        std::string("grid-rotation: 90\nobstacle: left 1.5 1.5 30\nobstacle: right 3.5 2.5\n") + kBoard);
    // The compiled file goes to Json/save.json below the folder that becomes the data path, so the
    // play scene loads this level. The folders are made beforehand.
    std::filesystem::create_directories(dir.path() / "data" / "Json");
    std::vector<std::string> log;
    ASSERT_TRUE(LevelAuthor::Compile({dir.file("levels")},
                                     (dir.path() / "data" / "Json" / "save.json").string(), true, log));

    // The data path and the preferences belong to the whole process. The old path is kept to be
    // put back at the end, and the preferences are closed and opened again on a file in the
    // temporary folder.
    std::string previous = engine::Application::dataPath();
    engine::Application::SetDataPath(dir.file("data"));
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::Open(dir.file("prefs.json"));
    {
        // The engine lives in an inner block so that it is gone before the preferences are closed
        // and the data path changes back.
        engine::Engine engine;
        game::RegisterScenes(engine);
        engine.LoadSceneNow("PlayScene");
        engine.Frame(1.f / 60);
        ExpectNear(engine::GameObject::FindWithTag("Striker")->transform()->position(), {1, 0, 0}, "striker");
        // The target is the object tagged "Player"; the piece that is shot carries the tag
        // "Striker".
        ExpectNear(engine::GameObject::FindWithTag("Player")->transform()->position(), {-1, 0, 0}, "target");
        auto left = engine::GameObject::FindGameObjectsWithTag("Obstacle_Left");
        auto right = engine::GameObject::FindGameObjectsWithTag("Obstacle_Right");
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(right.size(), 1u);
        // Source (1.5, 1.5) is (-1, -1) from the centre and turns to (1, -1). The right obstacle
        // at (3.5, 2.5) is (1, 0) from it and turns to (0, 1).
        ExpectNear(left[0]->transform()->position(), {1, -1, 0}, "left obstacle");
        // The board's 90 degrees and the obstacle's own 30 add up to 120.
        EXPECT_NEAR(left[0]->transform()->eulerAngles().z, 120, 1e-3) << "board turn plus its own";
        ExpectNear(right[0]->transform()->position(), {0, 1, 0}, "right obstacle");
    }
    engine::PlayerPrefs::Close();
    engine::Application::SetDataPath(previous);
}

// A pack folder: the levels in number order, named after the pack, each record the one the level
// file would hold; records of an earlier, longer pack do not linger; it packs into a level pack.
TEST_F(LevelAuthorTest, APackFolderHoldsTheRecordsInNumberOrderAndPacksAsALevelPack) {
    // Level 2 is written before level 1, so the order in the pack has to come from the numbers and
    // not from when the files were made.
    WriteSource("level02.txt", std::string("theme: lime\n") + kBoard);
    WriteSource("level01.txt", kBoard);
    std::filesystem::create_directories(dir.path() / "pack");
    // Stands for a record left by an earlier pack with more levels; it has to be gone after
    // CompilePack.
    std::ofstream(dir.path() / "pack" / "level07.json") << "{}";
    std::vector<std::string> log;
    // The same sources compiled into a level file give the records that the pack's entries are
    // compared with.
    ASSERT_TRUE(LevelAuthor::Compile({dir.file("levels")}, dir.file("save.json"), true, log));
    ASSERT_TRUE(LevelAuthor::CompilePack({dir.file("levels")}, "Mini", dir.file("pack"), log)) << log.back();

    auto levelFile = nlohmann::ordered_json::parse(Read(dir.file("save.json")));
    auto manifest = nlohmann::ordered_json::parse(Read(dir.file("pack/manifest.json")));
    EXPECT_EQ(manifest["name"], "Mini");
    EXPECT_EQ(manifest["kind"], "scenes");
    ASSERT_EQ(manifest["entries"].size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& entry = manifest["entries"][i];
        EXPECT_EQ(entry["name"], "Mini " + std::to_string(i + 1));
        EXPECT_EQ(entry["type"], "level");
        // The entry's path is relative to the pack folder. Both sides are parsed first, so a
        // difference in spacing does not matter.
        EXPECT_EQ(nlohmann::ordered_json::parse(Read(dir.file("pack/" + entry["path"].get<std::string>()))),
                  levelFile["Level" + std::to_string(i + 1)]);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pack" / "level07.json"));

    std::string why;
    // Takes the folder one step further, into a bundle that is loaded back. Its scene paths must
    // be the entry names in the same order.
    ASSERT_TRUE(engine::PackBundleFolder(dir.file("pack"), dir.file("mini"), {}, &why)) << why;
    auto bundle = engine::Bundle::LoadFromFile(dir.file("mini"), &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
    EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"Mini 1", "Mini 2"}));

    // A pack needs a name, and a broken source writes no folder.
    EXPECT_EQ(LevelAuthor::Main({"--pack"}), 2);
    EXPECT_FALSE(LevelAuthor::CompilePack({dir.file("levels")}, "", dir.file("nameless"), log));
    WriteSource("level03.txt", "layer:\n|#?#|\n");
    // As with a single file, the bad level stops the work before the output folder is made.
    EXPECT_FALSE(LevelAuthor::CompilePack({dir.file("levels")}, "Mini", dir.file("broken"), log));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "broken"));
}

}  // namespace

// The level loader and the authoring save: positional reads, defaults, placement order, and a
// save that keeps the file's record order.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/GameObject.h"
#include "engine/JsonRecordFile.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/JsonSet_.h"
#include "game/LevelSelector.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::GameObject;
using engine::Vec3;
using engine::Vector3Int;
using Json = nlohmann::ordered_json;

namespace {

// Member order matters here, because the loader takes the obstacle lists from the third place and
// the camera size from the fourth. The board sits unturned at the origin with scale 1, so it adds
// no transform of its own.
constexpr const char* kPlacement =
    R"({"StrikerPosition":[1,2,0],"TargetPosition":[3,4,0],"ObstacleArr":{"r":{},"l":{}},"CameraSize":7,)"
    R"("GridPosition":[0,0,0],"GridRotation":[0,0,0],"GridScale":[1,1,1]})";

// A level file with one record: layers is the text of the layer list object.
std::string LevelFile(const std::string& key, const std::string& layers,
                      const std::string& placement = kPlacement) {
    // The pieces are pasted in without escaping, so each must already be JSON text. That also lets
    // a test pass in a broken piece, such as a layer name with an invalid byte.
    return "{\"" + key + "\":{\"tiles\":{\"layers\":" + layers + "},\"placement\":" + placement + "}}";
}

// Compares each axis within 1e-4, since turning by angles leaves small rounding errors that an
// exact comparison would reject.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// The tile gets no sprite, so a save falls back to the tile's own name.
engine::TilePtr MakeTile(const std::string& name,
                         engine::TileColliderType collider = engine::TileColliderType::None) {
    auto t = std::make_shared<engine::Tile>();
    t->name = name;
    t->colliderType = collider;
    return t;
}

// Gives each test its own data folder and preferences file, and a small board scene built afresh
// on every load. The usual path is to write the level file, load "Board", set the record name and
// call Load on the component; the tests of the automatic start run a frame instead.
class JsonSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data path is shared by the whole process, so the old value is kept for TearDown to
        // put back.
        previousDataPath = engine::Application::dataPath();
        engine::Application::SetDataPath(dir.str());
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.file("prefs.json"));
        // Registering only stores the builder. The object pointers below stay null until a test
        // loads the scene.
        engine.RegisterScene("Board", [this](engine::Scene& scene) { BuildPlayLike(scene); });
    }
    void TearDown() override {
        engine::Application::SetDataPath(previousDataPath);
        engine::PlayerPrefs::Close();
    }

    void WriteLevelFile(const std::string& text) {
        std::filesystem::create_directories(dir.path() / "Json");
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before anything reads the file.
        std::ofstream(dir.path() / "Json" / "save.json") << text;
    }

    // A play scene in miniature: camera, striker with its trail, target and the board.
    void BuildPlayLike(engine::Scene& scene) {
        auto* cam = scene.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        striker = scene.CreateGameObject("Striker");
        striker->tag = "Striker";
        striker->AddComponent<engine::SpriteRenderer>();
        trail = striker->AddComponent<engine::TrailRenderer>();
        target = scene.CreateGameObject("Target");
        // The target carries the tag "Player", which is easily mistaken for the piece that moves;
        // that one is tagged "Striker".
        target->tag = "Player";
        grid = scene.CreateGameObject("Grid");
        loader = grid->AddComponent<JsonSet_>();
        // A prefab is a name and a factory. Loaded layers end up called "TileMap 1", "TileMap 2"
        // and so on, which is what Layer() searches for.
        loader->Tilemap_ = {"TileMap", [] {
                                auto* go = GameObject::Create("TileMap");
                                go->AddComponent<engine::Tilemap>();
                                return go;
                            }};
        // The palette is handed over when the scene is built, so a test that adds tiles must do so
        // before loading.
        loader->tiles__ = palette;
        // The inner function captures the tag by value because it runs long after this helper has
        // returned; a reference would dangle.
        auto obstacle = [](const std::string& tag) {
            return engine::Prefab{tag, [tag] {
                                      auto* go = GameObject::Create(tag);
                                      go->tag = tag;
                                      return go;
                                  }};
        };
        loader->rightObstacle = obstacle("Obstacle_Right");
        loader->leftObstacle = obstacle("Obstacle_Left");
    }

    // Loads record `key` of the level file into a fresh board scene.
    void Load(const std::string& fileText, const std::string& key = "Level1") {
        // The order matters: the file must exist before loading, and the scene must be built
        // before `loader` points at its component. The result of Load is dropped, so tests about
        // refusal call it themselves.
        WriteLevelFile(fileText);
        engine.LoadSceneNow("Board");
        loader->sceneName_ = key;
        loader->Load();
    }

    // Numbers start at 1. Gives null when the board has no such layer, so callers assert on the
    // result before using it.
    engine::Tilemap* Layer(int number) const {
        engine::Transform* t = grid->transform()->Find("TileMap " + std::to_string(number));
        return t ? t->gameObject()->GetComponent<engine::Tilemap>() : nullptr;
    }

    // Members are destroyed in reverse order, so declaring the folder first keeps it alive until
    // the engine is gone.
    testsupport::TempDir dir;
    std::string previousDataPath;
    engine::Engine engine;
    std::vector<engine::TilePtr> palette = {MakeTile("Wall", engine::TileColliderType::Grid),
                                            MakeTile("Floor")};
    // These point into the current scene and are set again by each BuildPlayLike; none of them is
    // owned here.
    engine::Camera* camera = nullptr;
    GameObject* striker = nullptr;
    GameObject* target = nullptr;
    GameObject* grid = nullptr;
    engine::TrailRenderer* trail = nullptr;
    JsonSet_* loader = nullptr;
};

TEST_F(JsonSetTest, TilePositionsAreTruncatedTowardZero) {
    // The values separate truncation from its alternatives: 2.9 becomes 2 where rounding gives 3,
    // and -0.5 becomes 0 where rounding down gives -1.
    struct Case {
        const char* position;
        Vector3Int cell;
    } cases[] = {
        {"[2.9,-0.5,0]", {2, 0, 0}},
        {"[-1.7,3.99,0]", {-1, 3, 0}},
        {R"({"x":4.2,"y":-2.8,"z":0})", {4, -2, 0}},
        {"[5]", {5, 0, 0}},       // missing elements read as zero
        {R"("3,4")", {0, 0, 0}},  // neither an array nor an object
    };
    for (const auto& c : cases) {
        Load(LevelFile("Level1",
                       std::string(R"({"L":{"t":{"Position":)") + c.position + R"(,"SpriteName":"Wall"}}})"));
        engine::Tilemap* map = Layer(1);
        ASSERT_NE(map, nullptr) << c.position;
        // One tile in total, together with the check of the expected cell, proves that it lies
        // there and nowhere else.
        EXPECT_EQ(map->tileCount(), 1) << c.position;
        EXPECT_TRUE(map->HasTile(c.cell)) << c.position;
    }
}

TEST_F(JsonSetTest, TilesAreFoundByExactNameAndTheEarlierDuplicateWins) {
    // Has the same name as the first palette entry but is a different object, so comparing
    // pointers shows which of the two was chosen.
    auto second = MakeTile("Wall");
    palette.push_back(second);
    Load(LevelFile("Level1", R"({"L":{)"
                             R"("a":{"Position":[0,0,0],"SpriteName":"Wall"},)"
                             R"("b":{"Position":[1,0,0],"SpriteName":"wall"},)"
                             R"("c":{"Position":[2,0,0]},)"
                             R"("d":{"Position":[3,0,0],"SpriteName":null},)"
                             R"("e":{"Position":[4,0,0],"SpriteName":7},)"
                             R"("f":{"Position":[5,0,0],"SpriteName":"Floor"}}})"));
    engine::Tilemap* map = Layer(1);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTile({0, 0, 0}), palette[0]);
    EXPECT_EQ(map->GetTile({5, 0, 0}), palette[1]);
    // These cells hold a name in the wrong case, no name, null and a number. Each leaves its cell
    // empty without stopping the load, as the tile at 5 shows.
    for (int x = 1; x <= 4; ++x) EXPECT_FALSE(map->HasTile({x, 0, 0})) << x;
}

// The cell centre can be followed step by step: (1.5, 0.5) scaled by 2 is (3, 1), turned by 90
// degrees it is (-1, 3), and moved by (1, 1) it is (0, 4). Swapping any of these steps would give
// another point.
TEST_F(JsonSetTest, LayersAreNamedInOrderAndFollowTheBoardPlacement) {
    Load(LevelFile(
        "Level1",
        R"({"A":{"t":{"Position":[1,0,0],"SpriteName":"Wall"}},"B":{"t":{"Position":[0,2,0],"SpriteName":"Floor"}}})",
        R"({"StrikerPosition":[1,2,0],"TargetPosition":[3,4,0],"ObstacleArr":{"r":{},"l":{}},"CameraSize":7,)"
        R"("GridPosition":[1,1,0],"GridRotation":[0,0,90],"GridScale":[2,2,1]})"));
    ASSERT_NE(Layer(1), nullptr);
    ASSERT_NE(Layer(2), nullptr);
    EXPECT_EQ(grid->transform()->childCount(), 2);
    EXPECT_TRUE(Layer(1)->HasTile({1, 0, 0}));
    EXPECT_TRUE(Layer(2)->HasTile({0, 2, 0}));
    // Cell (1, 0) has its centre at (1.5, 0.5): scaled by 2, turned 90 degrees, moved by (1, 1).
    ExpectNear(Layer(1)->GetCellCenterWorld({1, 0, 0}), {0, 4, 0}, "cell centre");
    // The pieces are not children of the board.
    ExpectNear(striker->transform()->position(), {1, 2, 0}, "striker");
    ExpectNear(target->transform()->position(), {3, 4, 0}, "target");
}

// An empty layer list is a valid level, unlike a missing or damaged part, so everything else must
// still be applied.
TEST_F(JsonSetTest, ALevelWithoutLayersStillPlacesEverything) {
    Load(LevelFile(
        "Level1", "{}",
        R"({"StrikerPosition":[1,2,0],"TargetPosition":[3,4,0],"ObstacleArr":{"r":{"o":[5,6,0]},"l":{}},)"
        R"("CameraSize":7.5,"GridPosition":[0,1,0],"GridRotation":[0,0,30],"GridScale":[0.5,0.5,1]})"));
    EXPECT_EQ(grid->transform()->childCount(), 0);
    ExpectNear(striker->transform()->position(), {1, 2, 0}, "striker");
    ExpectNear(target->transform()->position(), {3, 4, 0}, "target");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Obstacle_Right").size(), 1u);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7.5f);
    ExpectNear(grid->transform()->position(), {0, 1, 0}, "board position");
    ExpectNear(grid->transform()->localScale(), {0.5f, 0.5f, 1}, "board scale");
    EXPECT_NEAR(grid->transform()->eulerAngles().z, 30, 1e-3);
}

// The first list uses the right template and the second the left one, whatever their keys are. The
// third number of an entry is an angle about z, not a depth: [1,2,90] lands at (1, 2, 0), turned
// by 90 degrees.
TEST_F(JsonSetTest, ObstacleEntriesGiveUnparentedTurnedCopiesOfTheirListsTemplate) {
    Load(LevelFile("Level1", "{}",
                   R"({"StrikerPosition":[0,0,0],"TargetPosition":[0,0,0],)"
                   R"("ObstacleArr":{"first":{"a":[1,2,90]},"second":{"b":[-3,4,-45],"c":[6,7]}},)"
                   R"("CameraSize":5,"GridPosition":[0,0,0],"GridRotation":[0,0,0],"GridScale":[1,1,1]})"));
    auto right = GameObject::FindGameObjectsWithTag("Obstacle_Right");
    auto left = GameObject::FindGameObjectsWithTag("Obstacle_Left");
    ASSERT_EQ(right.size(), 1u);
    ASSERT_EQ(left.size(), 2u);
    // Without a parent, the obstacle is not affected by the board's position, rotation or scale.
    EXPECT_EQ(right[0]->transform()->parent(), nullptr);
    ExpectNear(right[0]->transform()->position(), {1, 2, 0}, "first list");
    // right() is the object's own x axis in world space. A turn of 90 degrees moves it from (1, 0,
    // 0) to (0, 1, 0).
    ExpectNear(right[0]->transform()->right(), {0, 1, 0}, "turned 90 degrees about z");
    // Indexing relies on the search returning the copies in the order of their entries, "b" before
    // "c".
    ExpectNear(left[0]->transform()->position(), {-3, 4, 0}, "second list");
    // The cosine and sine of -45 degrees are about 0.707 and -0.707.
    ExpectNear(left[0]->transform()->right(), {std::sqrt(0.5f), -std::sqrt(0.5f), 0}, "turned -45 degrees");
    ExpectNear(left[1]->transform()->position(), {6, 7, 0}, "missing angle");
    ExpectNear(left[1]->transform()->right(), {1, 0, 0}, "missing angle reads as 0");
}

TEST_F(JsonSetTest, CameraSizeAndObstaclesAreReadByPositionNotByKey) {
    const std::string rest = R"("GridPosition":[0,0,0],"GridRotation":[0,0,0],"GridScale":[1,1,1]})";
    const std::string obstacles = R"({"r":{"o":[1,1,0]},"l":{}})";
    // In the last row the camera size stands first, which pushes TargetPosition into third place
    // and the obstacle object into fourth. An array of zeros yields no obstacles and an object is
    // no number, so both results are 0.
    struct Case {
        const char* what;
        std::string placement;
        float cameraSize;
        size_t rightObstacles;
    } cases[] = {
        {"file order",
         R"({"StrikerPosition":[0,0,0],"TargetPosition":[0,0,0],"ObstacleArr":)" + obstacles +
             R"(,"CameraSize":7,)" + rest,
         7, 1},
        {"positional keys renamed",
         R"({"StrikerPosition":[0,0,0],"TargetPosition":[0,0,0],"Hazards":)" + obstacles + R"(,"Zoom":7,)" +
             rest,
         7, 1},
        {"another number fourth",
         R"({"StrikerPosition":[0,0,0],"TargetPosition":[0,0,0],"ObstacleArr":)" + obstacles +
             R"(,"Other":3,"CameraSize":7,)" + rest,
         3, 1},
        {"camera size moved first",
         R"({"CameraSize":7,"StrikerPosition":[0,0,0],"TargetPosition":[0,0,0],"ObstacleArr":)" + obstacles +
             "," + rest,
         0, 0},
    };
    for (const auto& c : cases) {
        Load(LevelFile("Level1", "{}", c.placement));
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.cameraSize) << c.what;
        EXPECT_EQ(GameObject::FindGameObjectsWithTag("Obstacle_Right").size(), c.rightObstacles) << c.what;
    }
}

TEST_F(JsonSetTest, VectorsReadAsObjectsAndMissingValuesAsZero) {
    Load(LevelFile(
        "Level1", "{}",
        R"({"StrikerPosition":{"x":1,"y":2,"z":3},"ObstacleArr":{"r":{},"l":{}},"CameraSize":"big",)"
        R"("GridPosition":{"x":4,"y":5,"z":0}})"));
    ExpectNear(striker->transform()->position(), {1, 2, 3}, "striker from an object");
    ExpectNear(target->transform()->position(), {0, 0, 0}, "missing target position");
    EXPECT_FLOAT_EQ(camera->orthographicSize, 0) << "a text is not a number";
    ExpectNear(grid->transform()->position(), {4, 5, 0}, "board position, members by position");
    // A missing scale becomes 0 rather than 1, so a record that leaves it out shrinks the board to
    // a point.
    ExpectNear(grid->transform()->localScale(), {0, 0, 0}, "missing board scale");
}

// A board that cannot be built used to be built empty, with the ball on the target at the origin:
// the level "completed" at once and paid. Now nothing is built and the reason is logged.
TEST_F(JsonSetTest, AMissingOrDamagedLevelIsRefusedAndBuildsNothing) {
    std::string manyTiles;
    // The loop includes the limit itself, which makes one tile too many: with a limit of 3 it
    // would write keys 0 to 3, four tiles. The tiles are empty objects, so they must count even
    // without a usable name.
    for (std::size_t i = 0; i <= JsonSet_::kMaxBoardTiles; ++i)
        manyTiles += (i ? ",\"" : "{\"") + std::to_string(i) + "\":{}";
    manyTiles += "}";
    // `why` is a fragment of the expected message. An empty `file` means that none is written,
    // while the row with a single blank writes a file that does not parse. The truncated row keeps
    // 30 characters and so ends just after the opening brace of the layer list.
    struct Case {
        const char* name;
        std::string file;  // empty: no level file at all
        std::string why;
    } cases[] = {
        {"missing record", LevelFile("Level7", "{}"), "no record Level1"},
        {"record is an array", R"({"Level1":[{},{}]})", "damaged"},
        {"record without placement", R"({"Level1":{"tiles":{"layers":{}}}})", "damaged"},
        {"tile part is a number", "{\"Level1\":{\"tiles\":3,\"placement\":" + std::string(kPlacement) + "}}",
         "damaged"},
        {"too many tiles", LevelFile("Level1", "{\"L\":" + manyTiles + "}"), "tiles, more than"},
        {"not JSON", "not json at all", "Json/save does not parse"},
        {"truncated", LevelFile("Level1", "{}").substr(0, 30), "Json/save does not parse"},
        {"invalid UTF-8", LevelFile("Level1", "{\"\xff\":{}}"), "Json/save does not parse"},
        {"deeply nested", "{\"Level1\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "nested deeper"},
        {"an array", "[1,2,3]", "is not a JSON object"},
        {"empty", " ", "Json/save does not parse"},
        {"no file", "", "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row wrote; otherwise the row without a file would read the one
        // before it.
        std::filesystem::remove_all(dir.path() / "Json");
        if (!c.file.empty()) WriteLevelFile(c.file);
        engine::JsonRecordFile::Forget();  // the file changes faster than its time stamp
        engine.LoadSceneNow("Board");
        // Neither this position nor the size of 5 occurs in the usual placement, which has (1, 2)
        // and 7. A load that places something before refusing would therefore show.
        striker->transform()->SetPosition({9, 9, 0});
        camera->orthographicSize = 5;
        testsupport::LogCapture log;
        loader->sceneName_ = "Level1";
        EXPECT_FALSE(loader->Load());
        EXPECT_TRUE(log.Contains("Level1 cannot be played")) << "the error names the level";
        EXPECT_TRUE(log.Contains(c.why));
        // The static check must give a reason for the same file, so a caller can ask before any
        // board exists.
        EXPECT_EQ(JsonSet_::WhyNotPlayable("Level1").empty(), false);
        EXPECT_EQ(grid->transform()->childCount(), 0);
        ExpectNear(striker->transform()->position(), {9, 9, 0}, "the striker is not moved");
        EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
    }
    // A folder in place of the file is not found either.
    std::filesystem::remove_all(dir.path() / "Json");
    // create_directories turns the last path element into a folder as well, so save.json exists
    // but is not a regular file.
    std::filesystem::create_directories(dir.path() / "Json" / "save.json");
    EXPECT_NE(JsonSet_::WhyNotPlayable("Level1").find("not found"), std::string::npos);
}

// The file holds only Level7 while level 3 is selected, so the automatic load is refused. Both
// pieces must then be inactive, because an active striker and target could still meet and count as
// a win.
TEST_F(JsonSetTest, ARefusedLevelAtStartLeavesNothingThatCanReachTheGoal) {
    WriteLevelFile(LevelFile("Level7", "{}"));
    LevelSelector::SELECTED_LEVEL = 3;
    engine.LoadSceneNow("Board");
    // One frame lets the component's start code run; the test never calls Load itself.
    engine.Frame(1.f / 60);
    EXPECT_FALSE(striker->activeSelf());
    EXPECT_FALSE(target->activeSelf());
}

// The keys "t", "l" and "p" replace the usual names, so this also shows that the parts of a record
// are found by position. Tile "a" occurs twice: its last value puts Floor at cell 3, and nothing
// remains at cell 1 from its first value.
TEST_F(JsonSetTest, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
    // Member order counts and a repeated key takes the last value at its first place.
    WriteLevelFile(
        R"({"Level1":{"t":{"l":{"L":{"a":{"Position":[1,0,0],"SpriteName":"Wall"},)"
        R"("b":{"Position":[2,0,0],"SpriteName":"Wall"},"a":{"Position":[3,0,0],"SpriteName":"Floor"}}}},)"
        R"("p":{"StrikerPosition":[0,0,0],"TargetPosition":[0,0,0],"ObstacleArr":{},"CameraSize":4}}})");
    engine.LoadSceneNow("Board");
    loader->sceneName_ = "Level1";
    ASSERT_TRUE(loader->Load());
    ASSERT_NE(Layer(1), nullptr);
    EXPECT_EQ(Layer(1)->GetTile({3, 0, 0})->name, "Floor");
    EXPECT_EQ(Layer(1)->GetTile({2, 0, 0})->name, "Wall");
    // An empty cell yields a null tile. The two lines above use the tile directly and so depend on
    // their cells being filled.
    EXPECT_EQ(Layer(1)->GetTile({1, 0, 0}), nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 4);
}

TEST_F(JsonSetTest, StartLoadsTheSelectedLevelAndRemembersIt) {
    WriteLevelFile(LevelFile("Level7", "{}"));
    LevelSelector::SELECTED_LEVEL = 7;
    engine.LoadSceneNow("Board");
    engine.Frame(1.f / 60);
    EXPECT_EQ(loader->sceneName_, "Level7");
    ExpectNear(striker->transform()->position(), {1, 2, 0}, "striker of Level7");
    // A second store reads the file from disk, so the check fails if the level was only changed in
    // memory.
    engine::PlayerPrefs::Store saved;
    saved.Open(dir.file("prefs.json"));
    EXPECT_EQ(saved.GetInt("LastLevel"), 7) << "written and saved at once";
}

TEST_F(JsonSetTest, TheJumpToTheStartLeavesNoTrail) {
    WriteLevelFile(LevelFile("Level1", "{}"));
    engine.LoadSceneNow("Board");
    striker->transform()->SetPosition({-8, -8, 0});
    // Called directly to record one point without running a whole frame.
    trail->LateUpdate();  // a point at the old place
    // Guards against an empty test: with no point recorded beforehand, the final count of 0 would
    // prove nothing.
    ASSERT_GT(trail->positionCount(), 0);
    loader->sceneName_ = "Level1";
    loader->Load();
    // Checked along with the count, because a trail that was switched off for the jump and left
    // off would also look empty.
    EXPECT_TRUE(trail->enabled());
    EXPECT_EQ(trail->positionCount(), 0);
}

// The authoring side: an authoring scene named like its record, saved into a file.
class JsonSetSaveTest : public JsonSetTest {
  protected:
    void SetUp() override {
        JsonSetTest::SetUp();
        savePath = dir.file("out/save.json");
        // The scene's name becomes the record's key, so saving from here writes "Level3". Its
        // values differ from the default placement, and a position mixed up between pieces would
        // be noticed.
        engine.RegisterScene("Level3", [this](engine::Scene& scene) {
            BuildPlayLike(scene);
            loader->savePath = savePath;
            // A fixed seed makes the generated member names the same on each run.
            loader->memberKeys = JsonSet_::SeededKeys(3);
            auto* layer = scene.CreateGameObject("Layer", grid->transform());
            auto* map = layer->AddComponent<engine::Tilemap>();
            map->SetTile({1, 0, 0}, palette[0]);
            map->SetTile({-2, 3, 0}, palette[1]);
            // Save takes its layers from this list, so the map has to be added here besides being
            // a child of the board.
            loader->allTileMaps.emplace_back(map);
            striker->transform()->SetPosition({0.25f, -1.5f, 0});
            target->transform()->SetPosition({2, 6.5f, 0});
            camera->orthographicSize = 9.75f;
            // Both obstacles are called "Slider", so the tag alone decides which list each is
            // saved in.
            auto* left = scene.CreateGameObject("Slider");
            left->tag = "Obstacle_Left";
            left->transform()->SetPosition({1, 2, 0});
            left->transform()->SetEulerAngles({0, 0, 90});
            auto* right = scene.CreateGameObject("Slider");
            right->tag = "Obstacle_Right";
            right->transform()->SetPosition({-1, 4, 0});
            grid->transform()->SetPosition({0.5f, 0, 0});
        });
    }
    Json ReadSaved() const {
        std::string text;
        EXPECT_TRUE(engine::ReadFile(savePath, text));
        // With exceptions turned off, a parse error gives a discarded value, which the next line
        // reports as a test failure. The ordered JSON type keeps members in file order, and the
        // order checks depend on that.
        Json j = Json::parse(text, nullptr, false);
        EXPECT_FALSE(j.is_discarded());
        return j;
    }
    std::vector<std::string> Keys(const Json& j) const {
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
        return keys;
    }
    std::string savePath;
};

TEST_F(JsonSetSaveTest, SaveIntoAMissingFileWritesARootWithTheOneRecord) {
    engine.LoadSceneNow("Level3");
    ASSERT_TRUE(loader->Save());
    std::string text;
    ASSERT_TRUE(engine::ReadFile(savePath, text));
    // Works as a test for compact text because none of the saved names contains a space.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << "compact text";
    Json root = ReadSaved();
    ASSERT_EQ(Keys(root), std::vector<std::string>{"Level3"});
    const Json& record = root["Level3"];
    ASSERT_EQ(record.size(), 2u);
    // Generated keys cannot be looked up by name, so the parts are reached by position: the first
    // member of the record is the tile part, and its first member is the layer list.
    const Json& layers = record.begin().value().begin().value();
    ASSERT_EQ(layers.size(), 1u);
    const Json& layer = layers.begin().value();
    ASSERT_EQ(layer.size(), 2u);
    // Cells in bounds order: y first from the bottom, then x.
    const Json& first = layer.begin().value();
    EXPECT_EQ(Keys(first), (std::vector<std::string>{"Position", "SpriteName"}));
    EXPECT_EQ(first["Position"], Json::parse("[1,0,0]"));
    EXPECT_EQ(first["SpriteName"], "Wall");
    // The Floor tile at (-2, 3) comes second although its x is smaller, because the row at y 0 is
    // written before the row at y 3.
    EXPECT_EQ(std::next(layer.begin()).value()["SpriteName"], "Floor");

    const Json& placement = std::next(record.begin()).value();
    EXPECT_EQ(Keys(placement),
              (std::vector<std::string>{"StrikerPosition", "TargetPosition", "ObstacleArr", "CameraSize",
                                        "GridPosition", "GridRotation", "GridScale"}));
    EXPECT_EQ(placement["StrikerPosition"], Json::parse("[0.25,-1.5,0.0]"));
    EXPECT_EQ(placement["CameraSize"], 9.75);
    EXPECT_EQ(placement["GridPosition"], Json::parse("[0.5,0.0,0.0]"));
    // The first list holds the objects tagged Obstacle_Left.
    const Json& lists = placement["ObstacleArr"];
    ASSERT_EQ(lists.size(), 2u);
    // An obstacle is stored as x, y and its angle about z, the same triple the loader reads.
    EXPECT_EQ(lists.begin().value().begin().value(), Json::parse("[1.0,2.0,90.0]"));
    EXPECT_EQ(std::next(lists.begin()).value().begin().value(), Json::parse("[-1.0,4.0,0.0]"));

    // Describes a random UUID: the third group starts with version digit 4 and the fourth with a
    // variant digit from 8 to b.
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (const auto& key : Keys(record)) EXPECT_TRUE(std::regex_match(key, guid)) << key;
}

TEST_F(JsonSetSaveTest, AnExistingRecordKeepsItsPlaceAndANewOneGoesLast) {
    std::filesystem::create_directories(dir.path() / "out");
    // Level3 stands between two others, so appending the new record instead of replacing it in
    // place would change the key order.
    std::ofstream(savePath) << R"({"Level1":{"a":1},"Level3":{"old":true},"Level5":{"b":2}})";
    engine.LoadSceneNow("Level3");
    ASSERT_TRUE(loader->Save());
    Json root = ReadSaved();
    EXPECT_EQ(Keys(root), (std::vector<std::string>{"Level1", "Level3", "Level5"}));
    EXPECT_EQ(root["Level1"], Json::parse(R"({"a":1})"));
    // The old record had one member and a new one has two, the tile part and the placement.
    EXPECT_EQ(root["Level3"].size(), 2u) << "replaced by the new record";

    // This scene sets neither member keys nor tile maps, so it also shows that Save works without
    // them.
    engine.RegisterScene("Level9", [this](engine::Scene& scene) {
        BuildPlayLike(scene);
        loader->savePath = savePath;
    });
    engine.LoadSceneNow("Level9");
    ASSERT_TRUE(loader->Save());
    EXPECT_EQ(Keys(ReadSaved()), (std::vector<std::string>{"Level1", "Level3", "Level5", "Level9"}));
}

TEST_F(JsonSetSaveTest, ADamagedLevelFileIsNeverOverwritten) {
    std::filesystem::create_directories(dir.path() / "out");
    // Two kinds of damage: text that breaks off, and valid JSON whose root is not an object.
    // Either one must make Save fail and name the path in the log.
    for (const char* text : {"{\"Level1\":", "[]"}) {
        std::ofstream(savePath) << text;
        engine.LoadSceneNow("Level3");
        testsupport::LogCapture log;
        EXPECT_FALSE(loader->Save()) << text;
        EXPECT_TRUE(log.Contains(savePath)) << text;
        std::string after;
        engine::ReadFile(savePath, after);
        // Reading the file back matters, since a save that emptied it before noticing the damage
        // would also return false.
        EXPECT_EQ(after, text);
    }
}

// Save lists the objects tagged Obstacle_Left first, while loading builds the first list from the
// right template, so the sides swap on a round trip. The left slider at (1, 2) with 90 degrees is
// written as [1,2,90] and returns tagged Obstacle_Right.
TEST_F(JsonSetSaveTest, ASavedBoardLoadsBackWithEachObstacleFromTheOtherTemplate) {
    engine.LoadSceneNow("Level3");
    ASSERT_TRUE(loader->Save());
    std::string text;
    ASSERT_TRUE(engine::ReadFile(savePath, text));
    // Copies the saved text to where the loader looks and opens the plain board scene, so nothing
    // from the authoring scene can be mistaken for loaded data.
    Load(text, "Level3");
    ASSERT_NE(Layer(1), nullptr);
    EXPECT_EQ(Layer(1)->GetTile({1, 0, 0}), palette[0]);
    EXPECT_EQ(Layer(1)->GetTile({-2, 3, 0}), palette[1]);
    ExpectNear(striker->transform()->position(), {0.25f, -1.5f, 0}, "striker");
    ExpectNear(target->transform()->position(), {2, 6.5f, 0}, "target");
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9.75f);
    ExpectNear(grid->transform()->position(), {0.5f, 0, 0}, "board");
    // Saved from Obstacle_Left, loaded from the right template, and the other way round.
    auto right = GameObject::FindGameObjectsWithTag("Obstacle_Right");
    auto left = GameObject::FindGameObjectsWithTag("Obstacle_Left");
    ASSERT_EQ(right.size(), 1u);
    ASSERT_EQ(left.size(), 1u);
    ExpectNear(right[0]->transform()->position(), {1, 2, 0}, "was tagged Obstacle_Left");
    EXPECT_NEAR(right[0]->transform()->eulerAngles().z, 90, 1e-3);
    ExpectNear(left[0]->transform()->position(), {-1, 4, 0}, "was tagged Obstacle_Right");
}

TEST_F(JsonSetSaveTest, TheSpriteNameIsTheDrawnSpritesOrElseTheTiles) {
    // The tile and its sprite get different names, so the saved text reveals which of them was
    // used.
    auto tile = MakeTile("Tile_Name");
    tile->sprite = std::make_shared<engine::Sprite>();
    tile->sprite->name = "Sprite_Name";
    engine.LoadSceneNow("Level3");
    // Replaces the Wall tile at the cell that is written first; the Floor tile has no sprite and
    // covers the fallback.
    loader->allTileMaps[0]->SetTile({1, 0, 0}, tile);
    ASSERT_TRUE(loader->Save());
    Json root = ReadSaved();
    // Steps by position through the tile part and the layer list to the first layer, as these keys
    // are generated.
    const Json& layer = root["Level3"].begin().value().begin().value().begin().value();
    EXPECT_EQ(layer.begin().value()["SpriteName"], "Sprite_Name");
    EXPECT_EQ(std::next(layer.begin()).value()["SpriteName"], "Floor") << "no sprite: the tile's name";
}

TEST(JsonSetKeys, SeededKeysRepeatForTheSameSeedOnly) {
    // Each call returns a separate generator, so drawing from one does not advance another with
    // the same seed.
    auto a = JsonSet_::SeededKeys(12), b = JsonSet_::SeededKeys(12), c = JsonSet_::SeededKeys(13);
    std::vector<std::string> fromA, fromB, fromC;
    for (int i = 0; i < 50; ++i) fromA.push_back(a()), fromB.push_back(b()), fromC.push_back(c());
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // unique() removes only neighbouring duplicates, so the keys are sorted first. This comes
    // after the comparisons above because it destroys the order they rely on.
    std::sort(fromA.begin(), fromA.end());
    EXPECT_EQ(std::unique(fromA.begin(), fromA.end()), fromA.end()) << "keys within one save are unique";
}

}  // namespace

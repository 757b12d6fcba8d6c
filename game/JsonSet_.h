#pragma once
// The level loader on the board object: builds the selected level from the level file
// (resource "Json/save") when the play scene starts, and writes the board of an authoring scene
// back into that file.
//
// Level file layout. Some objects are read by member position (the n-th member in text order);
// their keys are unique texts that the reader ignores, so member order is part of the format.
//
//   root                 {"Level1": record, "Level2": record, ...}               by key
//   record               {<k>: tile part, <k>: placement part}                   by position
//   tile part            {<k>: layer list}                                       by position
//   layer list           {<k>: layer, ...}  one per tile layer, in order         in order
//   layer                {<k>: tile record, ...}                                 in order
//   tile record          {"Position": [x, y, z], "SpriteName": "Wall_Cyan"}      by key
//   placement part       {"StrikerPosition", "TargetPosition", "ObstacleArr", "CameraSize",
//                         "GridPosition", "GridRotation", "GridScale"}
//                        by key, except ObstacleArr (member 2) and CameraSize (member 3)
//   ObstacleArr          {<k>: first list, <k>: second list}                     by position
//   obstacle list        {<k>: [x, y, angle about z in degrees], ...}            in order
//
// Numbers read as floats. "Position", "StrikerPosition" and "TargetPosition" may also be
// {"x", "y", "z"} objects. Inside a record, anything missing or of the wrong kind reads as zero. A
// tile whose cell coordinate lies beyond 100000 is damage, not design: it is logged and left out.
//
// A level that cannot be built is refused, never played as an empty board (whose ball would sit
// on the target and "complete" it, paying coins): a level file that is missing, does not parse, is
// nested deeper than 64 levels or is not an object; a missing record; a record that is not an
// object with an object tile part and an object placement part; more than kMaxBoardTiles tiles,
// kMaxBoardLayers layers or kMaxObstacles obstacles in a list.
// Load then builds nothing and logs why; Start also switches the striker and the target off and
// goes back to the level selection.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/tilemap/Tilemap.h"

class JsonSet_ : public engine::Behaviour {
  public:
    JsonSet_();

    /// Template of one empty tile layer (a Tilemap with its renderer), copied once per layer.
    engine::Prefab Tilemap_;
    /// Tile palette; a tile is found by its name, which is the name of its sprite.
    std::vector<engine::TilePtr> tiles__;
    /// Key of the record to load ("Level" + number); set at start.
    std::string sceneName_;
    /// The layers the authoring save writes, in layer order. The game never fills it.
    std::vector<engine::WeakRef<engine::Tilemap>> allTileMaps;
    /// Template for every entry of the first obstacle list (tagged "Obstacle_Right").
    engine::Prefab rightObstacle;
    /// Template for every entry of the second obstacle list (tagged "Obstacle_Left").
    engine::Prefab leftObstacle;

    /// File the authoring save writes; <packaged data>/Json/save.json unless changed.
    std::string savePath;
    /// Makes the keys of positional members for the authoring save. Fresh random GUID texts by
    /// default; the level author installs SeededKeys so its output is reproducible.
    std::function<std::string()> memberKeys;

    /// The most tiles (over all layers) a level may have; the largest shipped level has a few
    /// hundred.
    static constexpr std::size_t kMaxBoardTiles = 65536;
    static constexpr std::size_t kMaxBoardLayers = 64;
    /// In each of the two obstacle lists.
    static constexpr std::size_t kMaxObstacles = 1024;
    /// Where a refused level sends the player.
    static constexpr const char* kRefusedLevelScene = "LevelScene";

    /// Selects the record of LevelSelector::SELECTED_LEVEL, remembers it as "LastLevel", loads it;
    /// a level that is refused sends the player back to the level selection.
    void Start() override;
    /// Builds the board of sceneName_: layers under this object, striker, target, obstacles,
    /// camera size and this object's placement. False (logged, nothing built) when the level is
    /// refused.
    bool Load();
    /// The same from a level file parsed already, for tools that build one board many times from
    /// a file they trust (no refusal checks).
    void Load(const nlohmann::ordered_json& root);
    /// A level from outside the level file (a level pack): the next Start builds this record (same
    /// checks as the level file's) in place of the selected level, and the run saves no progress
    /// for it (no "LastLevel", stars or coins).
    static void PlayPackLevel(std::string name, std::string recordText);
    /// True while the board on show came from a level pack.
    static bool PlayingPackLevel();
    /// The name of the pack level about to start or on show; "" for a numbered level.
    static std::string PackLevelName();
    /// Why the record `recordKey` of the level file would be refused; "" when it can be played.
    static std::string WhyNotPlayable(const std::string& recordKey);
    /// Reads the record `recordKey` ("Level" + number) of the level file with the checks a level
    /// start makes: "" with `record` holding it, else why it cannot be played (`record` null).
    /// The one reader of level records: the play scene, the level solver and its tests use it.
    static std::string ReadRecord(const std::string& recordKey, nlohmann::ordered_json& record);
    /// Authoring: writes the board of the active scene under the scene's name into savePath.
    /// The file's other records stay where they are. False (logged) when the existing file
    /// does not parse, so a damaged level file is never overwritten.
    bool Save();

    /// GUID-form texts from a generator seeded with `seed`: the same seed gives the same keys.
    static std::function<std::string()> SeededKeys(std::uint64_t seed);
    /// GUID-form texts from a randomly seeded generator.
    static std::function<std::string()> RandomKeys();

  private:
    /// Builds the board from one level record.
    void Build(const nlohmann::ordered_json& record);
};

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
// {"x", "y", "z"} objects. Anything missing or of the wrong kind reads as zero, so a missing
// record builds an empty board at the origin with camera size 0 and board scale 0 (logged). A tile
// whose cell coordinate lies beyond 100000 is damage, not design: it is logged and left out.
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

    /// Selects the record of LevelSelector::SELECTED_LEVEL, remembers it as "LastLevel", loads it.
    void Start() override;
    /// Builds the board of sceneName_: layers under this object, striker, target, obstacles,
    /// camera size and this object's placement.
    void Load();
    /// The same from a level file parsed already (tools that build one board many times).
    void Load(const nlohmann::ordered_json& root);
    /// Authoring: writes the board of the active scene under the scene's name into savePath.
    /// The file's other records stay where they are. False (logged) when the existing file
    /// does not parse, so a damaged level file is never overwritten.
    bool Save();

    /// GUID-form texts from a generator seeded with `seed`: the same seed gives the same keys.
    static std::function<std::string()> SeededKeys(std::uint64_t seed);
    /// GUID-form texts from a randomly seeded generator.
    static std::function<std::string()> RandomKeys();
};

#pragma once
// The play scene: one scene for every level. The board object "Grid" loads the selected level
// from the level file when the scene starts (JsonSet_); GameHandler dresses the striker.
//
// Objects: "Main Camera" (tag "MainCamera", orthographic, z = -10), "Grid" (JsonSet_ with the tile
// palette, the layer template and both obstacle templates), "Striker" (tag "Striker"), "Target"
// (tag "Player"), "Coins" (tag "Coins", the coin counter) and "GameHandler".
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {
class Scene;
}

namespace game {

class PlayScene {
  public:
    static constexpr const char* kName = "PlayScene";

    /// Solid tiles (one per colour theme) and tiles that are only drawn, named like their sprites.
    static const std::vector<std::string>& WallTileNames();
    static const std::vector<std::string>& FloorTileNames();
    /// Store items in store order: "Striker1_Free" ... "Striker8_1500", "Trail1_Free" ... "Trail8_1500".
    static const std::vector<std::string>& StrikerNames();
    static const std::vector<std::string>& TrailNames();

    /// The board's tile palette: walls (Grid colliders), then floors and decorations (no collider).
    /// Tiles keep their names even while their sprite is not available.
    static std::vector<engine::TilePtr> TilePalette();
    /// An empty tile layer: a Tilemap drawn additively.
    static engine::Prefab LayerTemplate();
    /// The obstacle templates, tagged "Obstacle_Right" / "Obstacle_Left".
    static engine::Prefab RightObstacleTemplate();
    static engine::Prefab LeftObstacleTemplate();

    /// Scene builder registered as "PlayScene".
    static void Build(engine::Scene& scene);
};

}  // namespace game

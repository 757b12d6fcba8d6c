#pragma once
// The play scene: one scene for every level. The board object "Grid" loads the selected level
// from the level file when the scene starts (JsonSet_); GameHandler dresses the striker.
//
// World: "CameraRig" (CameraShake) with its child "Main Camera" (tag "MainCamera", a perspective
// camera framed from the level's camera size, Zoom_Pan), "Grid", "Striker" (tag "Striker"; its
// children are the aiming arrow "AimArrow", the shot halo "StrikeEffect" and the hint "Hand"),
// "Target" (tag "Player", the goal CheckCollision), "GameHandler".
// UI: "InputArea" (a screen-covering canvas that takes every press: DragFromAnywhere), "Overlay"
// (level number, moves, coins, the power meter), "VictoryScreen" (the level-complete panel).
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {

class PlayScene {
  public:
    static constexpr const char* kName = "PlayScene";

    // Feel of the striker and the obstacles (see the comments in PlayScene.cpp).
    static constexpr float kStrikerMass = 3.5f;
    static constexpr float kStrikerDrag = 1.6f;
    static constexpr float kStrikerBounciness = 0.75f;
    static constexpr float kStrikerFriction = 0.1f;
    static constexpr float kStrikerRadius = 0.3f;
    static constexpr float kObstacleSpeed = 2.f;
    static constexpr float kObstacleMass = 1000.f;
    static constexpr float kTargetTriggerRadius = 0.3f;
    /// A speed pad: the tile of that name makes an object tagged "Aimer" with a square trigger
    /// (side in cells) at its cell; rolling onto it halves the striker's speed.
    static constexpr const char* kPadTileName = "SpeedPad";
    static constexpr float kPadTriggerSize = 0.7f;

    /// Solid tiles (one per colour theme) and tiles that are only drawn, named like their sprites.
    static const std::vector<std::string>& WallTileNames();
    static const std::vector<std::string>& FloorTileNames();

    /// The board's tile palette: walls (Grid colliders), then floors and decorations (no collider).
    /// Tiles keep their names even while their sprite is not available. Then come the speed pad and
    /// the slider tiles.
    static std::vector<engine::TilePtr> TilePalette();
    /// The object the speed pad tile makes at its cell.
    static engine::Prefab PadTemplate();
    /// Slider tiles: each makes a slider at its cell (a child of its layer, so it follows the
    /// board's placement and slides along the board's x axis), tagged like the level file's
    /// obstacles of its direction, with its own length (cells) and speed (units per second).
    struct SliderTile {
        const char* tile;
        bool right;
        float length;
        float speed;
    };
    static const std::vector<SliderTile>& SliderTiles();
    /// An empty tile layer: a Tilemap drawn additively.
    static engine::Prefab LayerTemplate();
    /// The obstacle templates, tagged "Obstacle_Right" / "Obstacle_Left": a heavy dynamic body
    /// with a 1.5 x 0.5 box and an Obstacle sliding at kObstacleSpeed.
    static engine::Prefab RightObstacleTemplate();
    static engine::Prefab LeftObstacleTemplate();

    /// The striker's physics: its body, the ball and the box that is off during shots, and the
    /// speedController. The level solver builds its light boards with the same parts.
    static void AddStrikerBody(engine::GameObject* striker);
    /// The target's goal trigger (kTargetTriggerRadius).
    static void AddGoalTrigger(engine::GameObject* target);

    /// Scene builder registered as "PlayScene".
    static void Build(engine::Scene& scene);
};

}  // namespace game

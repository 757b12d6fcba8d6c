#pragma once
// The authoring scene of one level: the board, its layers and the pieces placed as the game will
// show them, so that JsonSet_::Save writes the level's record from it.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/tilemap/Tilemap.h"
#include "tools/level-author/LevelSource.h"

namespace engine {
class Scene;
}
class JsonSet_;

namespace levelauthor {

class AuthoringScene {
  public:
    /// Where the board's cells and pieces land in the world. The board is centred on the screen
    /// centre (the camera looks at the origin) before grid-position moves it.
    struct Placement {
        engine::Vector3Int cellOffset;  // cell = board coordinate - cellOffset
        engine::Vec3 gridPosition;      // world position of the board object
        engine::Quat rotation;
        engine::Vec3 scale{1, 1, 1};
        /// Smallest camera size (a multiple of 0.25) that shows the board and every piece on a
        /// 9:16 portrait screen, with half a cell at the sides and a tenth of the height above
        /// and below for the HUD.
        float fittedCameraSize = 0;

        /// A point in board coordinates in the world (z = 0, the plane the ball plays in).
        engine::Vec3 ToWorld(engine::Vec2 board) const;
        engine::Vector3Int Cell(int boardX, int boardY) const {
            return {boardX - cellOffset.x, boardY - cellOffset.y, 0};
        }
    };

    static Placement Place(const LevelSource& level);

    /// Fills `scene` (its name is the record key, "Level" + N) with the level and returns the
    /// board's loader, set to save into `savePath` with keys seeded from the level number.
    static JsonSet_* Build(engine::Scene& scene, const LevelSource& level,
                           const std::vector<engine::TilePtr>& palette, const std::string& savePath);

    /// The seed of the level's member keys: the same level always gets the same keys.
    static std::uint64_t KeySeed(int levelNumber);
};

}  // namespace levelauthor

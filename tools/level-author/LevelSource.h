#pragma once
// One level's text source (resources/levels/levelNN.txt), parsed and checked. The format is
// described in tools/level-author/README.md.
//
// Everything here is in board coordinates: x counts cells from the left edge of the layer
// drawings, y from their bottom edge; the centre of a cell (x, y) is (x + 0.5, y + 0.5).
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/tilemap/Tilemap.h"

namespace levelauthor {

class LevelSource {
  public:
    struct Cell {
        int x = 0, y = 0;
        std::string tile;
    };
    struct Obstacle {
        /// True for the first list of the level file (made from the right template in play).
        bool right = true;
        engine::Vec2 at;
        float angle = 0;  // degrees about z, relative to the board
    };

    int number = 0;    // from the file name: level07.txt is level 7
    std::string file;  // for messages
    std::string name;  // source only
    std::string theme = "cyan";
    std::optional<float> cameraSize;  // nothing: fitted to the board
    engine::Vec3 gridPosition{};      // offset of the board's centre from the screen centre
    engine::Vec3 gridRotation{};      // Euler degrees
    engine::Vec3 gridScale{1, 1, 1};
    std::vector<std::vector<Cell>> layers;
    engine::Vec2 striker, target;
    std::vector<Obstacle> obstacles;

    /// Parses `text`; tile names are checked against `palette`. Errors ("file:line: message")
    /// are appended to `errors`; a source with errors gives nothing. The number comes from the
    /// file name (leveltools::LevelSourceNumber).
    static std::optional<LevelSource> Parse(const std::string& text, const std::string& file,
                                            const std::vector<engine::TilePtr>& palette,
                                            std::vector<std::string>& errors);
};

}  // namespace levelauthor

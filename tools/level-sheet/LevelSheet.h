#pragma once
// The levels' contact sheet: every board as the game draws it, downscaled onto one PNG in a grid,
// with the level number, name and winning shares under each.
//
//   level-sheet --game KESTRUN [--out FILE] [--solutions FILE] [--sources DIR] [--jobs N]
//               [--columns N] [--scale N] [LEVEL...]
//
// Each board is a screenshot of a headless start of the game binary in that level
// (`KESTRUN --headless --scene PlayScene --level N --frames 3 --screenshot ...`, a fresh data
// folder each), taken several at once. The shares come from the solver's solutions file; a level
// without an entry is labelled without them. Exit codes: 0 written, 1 a screenshot or the sheet
// failed, 2 bad usage.
#include <string>
#include <vector>

namespace levelsheet {

class LevelSheet {
  public:
    static int Main(const std::vector<std::string>& args);
};

}  // namespace levelsheet

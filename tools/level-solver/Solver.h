#pragma once
// The level solver's command line: searches one-shot solutions of levels in the real play scene,
// one worker process per level, and writes the solutions file and a markdown table.
//
//   level-solver [options] [LEVEL...]        all levels of the level file when none are given
//     --jobs N            worker processes at once (default: the number of cores)
//     --grid STEP         drag grid step in world units (default 0.25)
//     --waits A,B,...     frames waited before the press, tried on boards with sliders
//     --two-shot F,S      two-shot estimate: F failing first shots, S second shots each (0,0: off)
//     --sources DIR       level sources, for the names (default resources/levels)
//     --out FILE          solutions file (default resources/levels/solutions/solutions.json);
//                         levels not searched keep their entry
//     --scripts DIR       also write each solution as an input script levelNN.script
//     --markdown FILE     write the table into FILE between the solver's markers (or the whole
//                         file when it has none)
//   level-solver --replay LEVEL X Y WAIT     plays one shot in a fresh start and prints the result
//
// Internal: --worker LEVEL --result FILE (one level's search), --verify LEVEL --result FILE
// --candidates X,Y,W;... (replays candidates in fresh starts until one wins with three stars).
//
// Exit codes: 0 every level searched has a verified one-shot solution, 1 some has none, 2 bad usage.
#include <string>
#include <vector>

namespace levelsolver {

class Solver {
  public:
    static int Main(const std::vector<std::string>& args);
};

}  // namespace levelsolver

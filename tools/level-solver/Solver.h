#pragma once
// The level solver's command line: searches one-shot solutions of levels on light copies of their
// boards (ShotSim, ShotSearch), proves each pick in a fresh start of the full game, one worker
// process per level, and writes the solutions file and a markdown table.
//
//   level-solver [options] [LEVEL...]        all levels of the level file when none are given
//     --jobs N            worker processes at once (default: the CPUs this process may use,
//                         leveltools::WorkerPool::UsableCpus)
//     --grid STEP         drag grid step in world units (default 0.25)
//     --waits A,B,...     frames waited before the press, drawn from on boards with sliders
//     --two-shot F,S      two-shot estimate: F failing first shots, S second shots each (0,0: off)
//     --sources DIR       level sources, for the names (default resources/levels)
//     --out FILE          solutions file (default resources/levels/solutions/solutions.json);
//                         levels not searched keep their entry
//     --scripts DIR       also write each solution as an input script levelNN.script
//     --markdown FILE     write the table into FILE between the solver's markers (or the whole
//                         file when it has none)
//     --pack FILE         solve the levels of a level pack (a bundle of scenes) instead of the
//                         level file: level i is the pack's i-th level, played as the game opens
//                         a pack level; give --sources, --out and --markdown files of the pack's own
//   level-solver [--pack FILE] --replay LEVEL X Y WAIT     plays one shot in a fresh start and prints
//                                                        the result
//
// Internal: --worker LEVEL --result FILE (one level's search and the proof of its pick).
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

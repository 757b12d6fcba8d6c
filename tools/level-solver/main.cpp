// level-solver: finds one-shot solutions of the levels in the real play scene (see Solver.h).
#include <string>
#include <vector>

#include "tools/level-solver/Solver.h"

int main(int argc, char** argv) { return levelsolver::Solver::Main(std::vector<std::string>(argv + 1, argv + argc)); }

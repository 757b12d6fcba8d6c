// level-sheet: every level's board on one PNG (see LevelSheet.h).
#include <string>
#include <vector>

#include "tools/level-sheet/LevelSheet.h"

int main(int argc, char** argv) { return levelsheet::LevelSheet::Main(std::vector<std::string>(argv + 1, argv + argc)); }

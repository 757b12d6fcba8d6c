#pragma once
// The level author's command line: compiles level sources into the level file.
//
//   level-author [--fresh] [--check] SOURCES... LEVEL_FILE
//
// SOURCES are levelNN.txt files or folders holding them. Levels are compiled in number order,
// each through JsonSet_::Save in an authoring scene named "Level" + N. Without --fresh the
// records go into the existing LEVEL_FILE (its other records stay where they are); with --fresh
// the file is rebuilt from the sources alone. --check compiles afresh into a temporary file and
// fails when LEVEL_FILE differs from it.
#include <string>
#include <vector>

namespace levelauthor {

class LevelAuthor {
  public:
    /// Exit code: 0 done, 1 source errors or an out-of-date file (--check), 2 bad usage.
    static int Main(const std::vector<std::string>& args);

    /// Compiles the sources (files or folders) into `levelFile`. Messages go to `log`.
    /// False on any source error; nothing is written then. Runs its own Engine, so no other
    /// may be alive.
    static bool Compile(const std::vector<std::string>& sources, const std::string& levelFile, bool fresh,
                        std::vector<std::string>& log);
};

}  // namespace levelauthor

#pragma once
// The level author's command line: compiles level sources into the level file.
//
//   level-author [--fresh] [--check] SOURCES... LEVEL_FILE
//   level-author --pack NAME SOURCES... FOLDER
//
// SOURCES are levelNN.txt files or folders holding them. Levels are compiled in number order,
// each through JsonSet_::Save in an authoring scene named "Level" + N. Without --fresh the
// records go into the existing LEVEL_FILE (its other records stay where they are); with --fresh
// the file is rebuilt from the sources alone. --check compiles afresh into a temporary file and
// fails when LEVEL_FILE differs from it.
//
// --pack writes a level pack's folder instead: FOLDER/manifest.json, a bundle of scenes named NAME
// whose levels are the sources in number order, entry i named "NAME i", and one record file each
// (levelNN.json, a level record as the level file holds it). tools/bundle-pack makes the bundle.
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

    /// Compiles the sources into a level pack folder (see above). False on any source error or
    /// when the folder cannot be written.
    static bool CompilePack(const std::vector<std::string>& sources, const std::string& packName,
                            const std::string& folder, std::vector<std::string>& log);
};

}  // namespace levelauthor

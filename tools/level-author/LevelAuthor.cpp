/*
 * Turns numbered text sources into level records, either inside one level file or split over a
 * pack folder. Main picks the mode from the arguments, and each mode ends up in Compile, which
 * gathers the sources by number, parses all of them and only then builds one scene per level for
 * its loader to save. The pack and --check modes let Compile write a temporary file named after
 * the process id, read it back and delete it before they go on. Messages travel in a log vector
 * that the caller passes down.
 */
#include "tools/level-author/LevelAuthor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/Scene.h"
#include "game/JsonSet_.h"
#include "game/scenes/PlayScene.h"
#include "tools/level-author/AuthoringScene.h"
#include "tools/level-author/LevelSource.h"
#include "tools/level-common/LevelSources.h"
#include "tools/level-common/ToolArgs.h"

namespace fs = std::filesystem;

namespace levelauthor {

namespace {

// Goes to stdout for --help, where it is the answer, and to stderr after a usage error.
const char* kUsage =
    "usage: level-author [--fresh] [--check] SOURCES... LEVEL_FILE\n"
    "       level-author --pack NAME SOURCES... FOLDER\n"
    "  SOURCES     levelNN.txt files or folders holding them\n"
    "  LEVEL_FILE  the level file to write (resources/Json/save.json)\n"
    "  --fresh     rebuild LEVEL_FILE from the sources alone\n"
    "  --check     compile afresh into a temporary file; fail when LEVEL_FILE differs\n"
    "  --pack NAME write a level pack's folder (manifest.json and one record file a level)\n";

// Every levelNN.txt, keyed by level number.
bool CollectSources(const std::vector<std::string>& sources, std::map<int, std::string>& files,
                    std::vector<std::string>& log) {
    // A bad source clears this but does not end the scan, so one run reports all of them.
    bool ok = true;
    // `named` tells a file given on the command line from one found in a folder: a folder may hold
    // other files, which are skipped silently, while a named file that is no level source is an
    // error.
    auto add = [&](const fs::path& file, bool named) {
        int n = leveltools::LevelSourceNumber(file.filename().string());
        if (n <= 0) {
            if (named) {
                log.push_back(file.string() + ": not a level source (levelNN.txt)");
                ok = false;
            }
            return;
        }
        // emplace keeps the entry already there, so `it->second` is the first file with this
        // number. The same path given twice passes; two different paths for one number do not,
        // since only one could become the record.
        auto [it, fresh] = files.emplace(n, file.string());
        if (!fresh && it->second != file.string()) {
            log.push_back(file.string() + ": level " + std::to_string(n) + " is also in " + it->second);
            ok = false;
        }
    };
    for (const auto& s : sources) {
        std::error_code ec;
        if (fs::is_directory(s, ec)) {
            // Only the folder's own files are looked at, not its subfolders. Their order is
            // unspecified, but the map sorts them by number.
            for (const auto& entry : fs::directory_iterator(s, ec))
                if (entry.is_regular_file()) add(entry.path(), false);
        } else if (fs::is_regular_file(s, ec)) {
            add(s, true);
        } else {
            log.push_back(s + ": no such file or folder");
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool LevelAuthor::Compile(const std::vector<std::string>& sources, const std::string& levelFile, bool fresh,
                          std::vector<std::string>& log) {
    // Sorted by number, so levels are parsed and saved in ascending order whatever the order of
    // the arguments.
    std::map<int, std::string> files;
    if (!CollectSources(sources, files, log)) return false;
    if (files.empty()) {
        log.push_back("no level sources found");
        return false;
    }

    // Every source is parsed before anything is written.
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    // Only the tiles' names are saved: the authoring scene makes no pad triggers (and needs no
    // physics for them).
    std::vector<engine::TilePtr> palette;
    for (const auto& tile : game::PlayScene::TilePalette()) {
        // A copy, so that clearing gameObject leaves the tile in the game's palette as it was.
        auto plain = std::make_shared<engine::Tile>(*tile);
        plain->gameObject = {};
        palette.push_back(plain);
    }
    std::vector<LevelSource> levels;
    bool ok = true;
    for (const auto& [n, file] : files) {
        std::string text;
        // An unreadable or faulty source is noted and the loop goes on, so the log covers all
        // sources. Parse adds its own messages.
        if (!engine::ReadFile(file, text)) {
            log.push_back(file + ": cannot be read");
            ok = false;
            continue;
        }
        if (auto level = LevelSource::Parse(text, file, palette, log)) {
            levels.push_back(std::move(*level));
        } else {
            ok = false;
        }
    }
    // Up to here levelFile is untouched; any source error ends the run with the old file intact.
    if (!ok) return false;

    // Removing the file first keeps records of levels that have no source any more from surviving.
    // A file that does not exist yet is no error.
    if (fresh) {
        std::error_code ec;
        fs::remove(levelFile, ec);
    }
    for (const auto& level : levels) {
        auto placement = AuthoringScene::Place(level);
        // Only a warning: the author's camera size is still used. For example, a centred 10 by 10
        // board at scale 1, walled at its edge, reaches 5 units sideways; (5 + 0.5) / 0.5625 is
        // 9.78, rounded up to 10, so `camera: 9` warns. With no size set there is nothing to
        // compare.
        if (level.cameraSize && *level.cameraSize < placement.fittedCameraSize)
            log.push_back(level.file + ": warning: camera " + std::to_string(*level.cameraSize) +
                          " crops the board on a 9:16 screen (it needs " +
                          std::to_string(placement.fittedCameraSize) + ")");
        const std::string sceneName = "Level" + std::to_string(level.number);
        JsonSet_* loader = nullptr;
        // The builder captures `loader` and `level` by reference, so the scene has to be loaded
        // within this round of the loop. If the builder does not run, `loader` stays null and
        // counts as a failed save below.
        engine->RegisterScene(sceneName, [&](engine::Scene& scene) {
            loader = AuthoringScene::Build(scene, level, palette, levelFile);
        });
        engine->LoadSceneNow(sceneName);
        // Stops at the first failed save. Records saved in earlier rounds are not rolled back.
        if (!loader || !loader->Save()) {
            log.push_back(level.file + ": saving " + sceneName + " into " + levelFile + " failed");
            return false;
        }
    }
    // CompilePack recognises this line by its leading "compiled "; change both together.
    log.push_back("compiled " + std::to_string(levels.size()) + " levels into " + levelFile);
    return true;
}

bool LevelAuthor::CompilePack(const std::vector<std::string>& sources, const std::string& packName,
                              const std::string& folder, std::vector<std::string>& log) {
    using Json = nlohmann::ordered_json;
    if (packName.empty()) {
        log.push_back("a level pack needs a name");
        return false;
    }
    // The records come out of the same save as the level file's, then go one to a file.
    fs::path temp = fs::temp_directory_path() / ("level-author-pack-" + std::to_string(::getpid()) + ".json");
    // Kept apart from the caller's log because Compile's closing line names the temporary file,
    // which means nothing to the user; warnings and errors are passed on.
    std::vector<std::string> compileLog;
    bool ok = Compile(sources, temp.string(), true, compileLog);
    std::string text;
    if (ok) ok = engine::ReadFile(temp.string(), text);
    std::error_code ec;
    // Removed before the result is looked at, so a failed compile leaves no temporary file either.
    fs::remove(temp, ec);
    for (auto& line : compileLog)
        if (line.rfind("compiled ", 0) != 0) log.push_back(std::move(line));
    if (!ok) return false;
    // With exceptions off, bad JSON gives a discarded value, which is_object() refuses. The
    // ordered type keeps the keys in file order; a sorted one would put "Level10" before "Level2"
    // and number the entries wrongly.
    Json root = Json::parse(text, nullptr, false);
    if (!root.is_object() || root.empty()) {
        log.push_back("the compiled records do not read back");
        return false;
    }

    // The folder is first touched here, so a source error leaves an existing pack unchanged.
    if (!engine::EnsureDirectory(folder)) {
        log.push_back(folder + ": cannot be created");
        return false;
    }
    // Record files of an earlier, longer pack would otherwise linger in the folder.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() &&
            leveltools::LevelSourceNumber(entry.path().stem().string() + ".txt") > 0 &&
            entry.path().extension() == ".json")
            fs::remove(entry.path(), ec);

    Json entries = Json::array();
    int index = 0;
    for (auto it = root.begin(); it != root.end(); ++it) {
        // Skips the five letters of "Level": "Level12" gives 12.
        const int number = std::stoi(it.key().substr(5));  // "Level" + N, written by Compile
        char file[32];
        // Pads to two digits at least: 7 gives level07.json, 123 gives level123.json.
        std::snprintf(file, sizeof file, "level%02d.json", number);
        if (!engine::WriteFileDurably((fs::path(folder) / file).string(), it.value().dump())) {
            log.push_back(std::string(file) + ": cannot be written into " + folder);
            return false;
        }
        // Entries count from 1 without gaps, whatever the level numbers: sources 3 and 7 become
        // "NAME 1" with level03.json and "NAME 2" with level07.json. The path is relative to the
        // folder.
        entries.push_back(
            {{"name", packName + " " + std::to_string(++index)}, {"type", "level"}, {"path", file}});
    }
    Json manifest = {{"name", packName}, {"kind", "scenes"}, {"entries", entries}};
    // Written last, when each record it lists is already in place.
    if (!engine::WriteFileDurably((fs::path(folder) / "manifest.json").string(), manifest.dump(2) + "\n")) {
        log.push_back(folder + ": the manifest cannot be written");
        return false;
    }
    log.push_back("compiled " + std::to_string(index) + " levels into the pack " + packName + " in " +
                  folder);
    return true;
}

int LevelAuthor::Main(const std::vector<std::string>& args) {
    bool fresh = false, check = false;
    bool help = false;
    // Empty means that --pack was not given.
    std::vector<std::string> pack;  // its name, when given
    std::vector<std::string> paths;
    leveltools::ToolArgs options;
    options.Texts("--pack", 1, pack);
    options.Flag("--fresh", fresh);
    options.Flag("--check", check);
    options.Flag("--help", help);
    options.Flag("-h", help);
    options.Plain(paths);
    if (!options.Parse(args)) {
        std::fprintf(stderr, "level-author: %s\n%s", options.error().c_str(), kUsage);
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // At least one source and the output are needed.
    if (paths.size() < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Only problems are worth printing from the engine while compiling.
    engine::Debug::SetLevel(engine::LogLevel::Warning);
    // The last path is the output: the level file, or the folder with --pack.
    std::string levelFile = paths.back();
    paths.pop_back();

    std::vector<std::string> log;
    if (!pack.empty()) {
        if (check || fresh) {
            std::fprintf(
                stderr,
                "level-author: --pack writes a folder afresh; it takes neither --check nor --fresh\n");
            return 2;
        }
        bool ok = CompilePack(paths, pack[0], levelFile, log);
        for (const auto& line : log) std::fprintf(ok ? stdout : stderr, "%s\n", line.c_str());
        return ok ? 0 : 1;
    }
    if (!check) {
        bool ok = Compile(paths, levelFile, fresh, log);
        for (const auto& line : log) std::fprintf(ok ? stdout : stderr, "%s\n", line.c_str());
        return ok ? 0 : 1;
    }

    fs::path temp =
        fs::temp_directory_path() / ("level-author-check-" + std::to_string(::getpid()) + ".json");
    bool ok = Compile(paths, temp.string(), true, log);
    std::string compiled, current;
    if (ok) engine::ReadFile(temp.string(), compiled);
    std::error_code ec;
    fs::remove(temp, ec);
    if (!ok) {
        for (const auto& line : log) std::fprintf(stderr, "%s\n", line.c_str());
        return 1;
    }
    // A byte comparison, so a difference in layout alone also counts. It relies on the member keys
    // being seeded from the level number, which makes repeated compiles agree. A level file that
    // cannot be read counts as out of date.
    if (!engine::ReadFile(levelFile, current) || current != compiled) {
        std::string sources;
        for (const auto& p : paths) sources += " " + p;
        std::fprintf(stderr,
                     "%s is out of date with its sources; rebuild it with\n  level-author --fresh%s %s\n",
                     levelFile.c_str(), sources.c_str(), levelFile.c_str());
        return 1;
    }
    std::printf("%s is up to date with its sources\n", levelFile.c_str());
    return 0;
}

}  // namespace levelauthor

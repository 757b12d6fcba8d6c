/*
 * Finds shots that win a level and records them, running in one of three modes picked by Main. The
 * coordinator starts this same program once per level as a worker process, reads the JSON file
 * each worker leaves, and merges the outcomes into the solutions file, with optional script files
 * and a Markdown table. A worker searches its level on the light board, then replays the
 * candidates in the full game, and only a win confirmed there becomes the solution. Replay mode
 * plays one given drag in the full game and prints what happened.
 */
#include "tools/level-solver/Solver.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "engine/Application.h"
#include "engine/FileUtil.h"
#include "engine/Resources.h"
#include "engine/bundle/Bundle.h"
#include "game/JsonSet_.h"
#include "tools/level-common/LevelSources.h"
#include "tools/level-common/ToolArgs.h"
#include "tools/level-common/WorkerPool.h"
#include "tools/level-solver/LevelRun.h"
#include "tools/level-solver/ShotSearch.h"
#include "tools/level-solver/ShotSim.h"

namespace levelsolver {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

// WriteMarkdown looks for these exact strings in an existing document, so changing either one
// means the tables already written are no longer found.
constexpr const char* kTableBegin = "<!-- level-solver table: begin -->";
constexpr const char* kTableEnd = "<!-- level-solver table: end -->";

// Main fills this from the command line over the defaults below. An empty `scripts` or `markdown`
// means that output is not written.
struct Settings {
    // 0 stays when --jobs is not given, since the option accepts values from 1. The number really
    // used is read back from the pool.
    int jobs = 0;
    SearchOptions search;
    std::string sources = std::string(KESTRUN_RESOURCE_DIR) + "/levels";
    std::string out = std::string(KESTRUN_RESOURCE_DIR) + "/levels/solutions/solutions.json";
    std::string scripts;
    std::string markdown;
    std::string pack;  // a level pack (bundle file) to solve instead of the level file
    // Empty means every level of the file or pack.
    std::vector<int> levels;
};

// A folder for one game start's data: in memory when the machine has /dev/shm (the game saves
// its preferences durably, which costs a disk flush on a real disk).
std::string FreshDataDir(const std::string& what) {
    // Static, so the generator is seeded once and later calls in the same process draw further
    // numbers instead of starting over.
    static std::mt19937_64 rng(std::random_device{}());
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // Workers run side by side and share the base folder: the process id keeps them apart, and the
    // tag and random number separate the folders within one process, as in
    // kestrun-solver-4711-L3-52817.
    fs::path dir = base / ("kestrun-solver-" + std::to_string(getpid()) + "-" + what + "-" +
                           std::to_string(rng() % 1000000));
    std::error_code ec;
    // Clears a leftover of the same name. Nothing exists at the path on return, which is why
    // Coordinate creates its results folder itself.
    fs::remove_all(dir, ec);
    return dir.string();
}

// The error code overload keeps a failed clean-up from throwing, so a folder that cannot be
// removed does not cost the result already found.
void RemoveDir(const std::string& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

using leveltools::ParseInt;
using leveltools::SharePercent;

// An unreadable file and malformed JSON both give nothing. The `false` turns off parse exceptions,
// and a bad text comes back as a discarded value instead.
std::optional<Json> ReadJson(const std::string& path) {
    std::string text;
    if (!engine::ReadFile(path, text)) return std::nullopt;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Missing parent folders are made first, so an output path may name a new folder. An error there
// is not reported separately: the file then cannot be opened and the stream state returns false.
bool WriteText(const std::string& path, const std::string& text) {
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The levels to solve as a level file's root ("Level" + N members): the game's level file, or the
// levels of a pack in its order (entry i is "Level" + i). Pack entry names go into `packNames`.
Json LevelFileRoot(const std::string& pack, std::map<int, std::string>* packNames = nullptr) {
    // Failures come back as a null or discarded value, not as an exception, so callers must test
    // is_object() or contains() before reading a level.
    if (pack.empty()) {
        auto text = engine::Resources::LoadText("Json/save");
        return text ? Json::parse(*text, nullptr, false) : Json();
    }
    std::string why;
    auto bundle = engine::Bundle::LoadFromFile(pack, &why);
    if (!bundle) {
        std::fprintf(stderr, "level-solver: cannot open the level pack %s: %s\n", pack.c_str(), why.c_str());
        return Json();
    }
    Json root = Json::object();
    // Numbers come from the position in the pack, not from the entry names: the first path becomes
    // Level1, the second Level2. The same number keys `packNames`, which lets PackLevelOf pair a
    // record with its name.
    int n = 0;
    for (const auto& name : bundle->GetAllScenePaths()) {
        ++n;
        root["Level" + std::to_string(n)] = Json::parse(*bundle->Data(name), nullptr, false);
        if (packNames) (*packNames)[n] = name;
    }
    return root;
}

// The pack level `level` (1-based), as the game would open it, or nothing.
std::optional<PackLevel> PackLevelOf(const std::string& pack, int level) {
    std::map<int, std::string> names;
    Json root = LevelFileRoot(pack, &names);
    std::string key = "Level" + std::to_string(level);
    // A pack that did not open leaves `names` empty, so it ends here just like a number outside 1
    // to the pack's count.
    if (!names.count(level) || !root.contains(key)) return std::nullopt;
    return PackLevel{names[level], root[key].dump()};
}

// Level numbers in the level file, and how many sliders each has (the costlier searches go first).
std::map<int, int> LevelsInFile(const std::string& pack) {
    std::map<int, int> levels;
    Json root = LevelFileRoot(pack);
    if (!root.is_object()) return levels;
    for (auto it = root.begin(); it != root.end(); ++it) {
        int n = 0;
        // Only keys made of "Level" and a positive number count: "Level12" gives 12, while
        // "Level0" and keys with another prefix are skipped.
        if (it.key().rfind("Level", 0) != 0 || !ParseInt(it.key().substr(5), n) || n <= 0) continue;
        int sliders = 0;
        const Json& rec = it.value();
        // Slider tiles count too: any tile record whose sprite names a slider.
        if (rec.is_object() && !rec.empty()) {
            // Members are found by position, not by name: the first member of the record, then
            // that one's first member, holds the layers. This works because ordered_json keeps the
            // order of the file; the plain json type would sort the keys.
            const Json& layers = rec.begin().value();
            if (layers.is_object() && !layers.empty())
                for (const auto& layer : layers.begin().value())
                    if (layer.is_object())
                        for (const auto& tile : layer)
                            if (tile.is_object() && tile.contains("SpriteName") &&
                                tile["SpriteName"].is_string() &&
                                tile["SpriteName"].get_ref<const std::string&>().rfind("Slider", 0) == 0)
                                ++sliders;
        }
        if (rec.is_object() && rec.size() >= 2) {
            // The second member of the record holds the placement, and its third member the lists
            // whose lengths are added. The size checks must stay ahead of std::next, which would
            // otherwise run past the end.
            const Json& placement = std::next(rec.begin()).value();
            if (placement.is_object() && placement.size() >= 3) {
                const Json& lists = std::next(placement.begin(), 2).value();
                if (lists.is_object())
                    for (auto l = lists.begin(); l != lists.end(); ++l)
                        sliders += static_cast<int>(l.value().size());
            }
        }
        // Coordinate only asks whether this number is above zero, to order the work. The slider
        // count in the solutions file comes from the board the worker built.
        levels[n] = sliders;
    }
    return levels;
}

// std::to_string always prints six decimals for a double; this prints as many as asked, so
// Fixed(0.5, 2) gives "0.50".
std::string Fixed(double v, int digits) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(digits) << v;
    return o.str();
}

// ---- workers -------------------------------------------------------------------------------

// The level's record alone, read as the game reads it (or from the pack): what the light board is
// built from.
std::optional<Json> LevelRecord(int level, const std::string& pack) {
    const std::string key = "Level" + std::to_string(level);
    Json record;
    if (pack.empty()) {
        // ReadRecord answers with a string, and a non-empty one is taken as failure.
        if (!JsonSet_::ReadRecord(key, record).empty()) return std::nullopt;
    } else {
        Json root = LevelFileRoot(pack);
        if (!root.is_object() || !root.contains(key)) return std::nullopt;
        record = root[key];
    }
    // ShotSim expects a root with the record under its level key, so the single record is wrapped
    // again rather than passed bare.
    Json one = Json::object();
    one[key] = std::move(record);
    return one;
}

// Stored as a two-element array, x first; ScriptText and Table read it back by index.
Json Point(engine::Vec2 p) {
    return Json::array({p.x, p.y});
}

// Searches one level on its light board, then plays the candidates, best first, each in a fresh
// start of the full game until one wins with three stars: that one is the level's solution.
int RunWorker(int level, const std::string& resultFile, SearchOptions options, const std::string& pack) {
    auto started = Clock::now();
    Json out;
    std::optional<PackLevel> packLevel;
    if (!pack.empty() && !(packLevel = PackLevelOf(pack, level))) {
        out["error"] = "the level pack has no level " + std::to_string(level);
        // A level that cannot be played is still a finished job: the reason goes into the result
        // file and the exit code is 0. Only a result that cannot be written gives 1.
        return WriteText(resultFile, out.dump()) ? 0 : 1;
    }
    ScreenMap map;
    {
        std::string dir = FreshDataDir("L" + std::to_string(level));
        {
            // This first start of the game plays no shot. It supplies the screen map and the lead
            // in pixels that the search needs, and the inner block ends the run before its data
            // folder is removed.
            LevelRun run(level, dir, options.seed, engine::LogLevel::Error, packLevel);
            if (!run.ok()) out["error"] = run.error();
            map = run.Map();
            options.leadPixels = run.LeadPixels();
        }
        RemoveDir(dir);
    }
    auto record = LevelRecord(level, pack);
    if (!record) out["error"] = "the level file has no Level" + std::to_string(level);
    // Must come before the search: a missing record always sets the error, so past this line
    // `record` can be dereferenced.
    if (out.contains("error")) return WriteText(resultFile, out.dump()) ? 0 : 1;

    ShotSim sim(level, std::move(*record));
    ShotSearch search(sim, map, options);
    SearchResult found = search.Run();
    // Replaces the whole object, so the solution, the counters and the times have to be added
    // after it.
    out = found.ToJson();

    auto verifyStart = Clock::now();
    int index = 0;
    for (const Candidate& c : found.candidates) {
        std::string dir = FreshDataDir("V" + std::to_string(level));
        bool won = false;
        Json solution;
        {
            LevelRun run(level, dir, options.seed, engine::LogLevel::Error, packLevel);
            if (run.ok()) {
                // The candidate won with this wait, and on a board with sliders the outcome
                // depends on where they are at the press, so the same number of frames passes here
                // first.
                run.Step(c.wait);
                ShotResult r = run.PlayGesture(c.gesture);
                won = r.goal && r.stars == 3;
                // Built after the gesture because lastPressFrame() tells when the press just
                // played took place. It is kept only if the shot won.
                solution = {
                    {"drag", Point(c.drag)},
                    {"wait", c.wait},
                    {"pressFrame", run.lastPressFrame()},
                    {"releaseFrame", run.lastPressFrame() + LevelRun::PressToRelease()},
                    {"press", Point(c.gesture.press)},
                    {"begin", Point(c.gesture.begin)},
                    {"release", Point(c.gesture.release)},
                };
            }
        }
        RemoveDir(dir);
        if (won) {
            // Measured for the confirmed winner alone, so candidates that fail in the full game
            // cost no measuring. The last argument tells whether the board has sliders.
            solution["precision"] = search.Measure(c.gesture, c.wait, found.obstacles > 0).ToJson();
            out["solution"] = solution;
            out["candidate"] = index;
            break;
        }
        ++index;
    }
    // The winner leaves the loop before the increment, so this counts the candidates that failed:
    // if the third one wins, both "candidate" and "tried" are 2; if none of five wins, "tried" is
    // 5.
    out["tried"] = index;
    // Includes the precision measurement, which runs inside the loop above. The next figure covers
    // the whole worker, from before the first game start.
    out["verifySeconds"] = std::chrono::duration<double>(Clock::now() - verifyStart).count();
    out["workerSeconds"] = std::chrono::duration<double>(Clock::now() - started).count();
    return WriteText(resultFile, out.dump()) ? 0 : 1;
}

// Plays one drag, in world units, after `wait` frames. Returns 0 for a goal with three stars, 1
// for any other outcome and 2 when the level cannot be started.
int RunReplay(int level, float x, float y, int wait, const std::string& pack) {
    std::optional<PackLevel> packLevel;
    if (!pack.empty() && !(packLevel = PackLevelOf(pack, level))) {
        std::fprintf(stderr, "level-solver: the level pack has no level %d\n", level);
        return 2;
    }
    std::string dir = FreshDataDir("R" + std::to_string(level));
    int code = 1;
    {
        LevelRun run(level, dir, 1, engine::LogLevel::Error, packLevel);
        if (!run.ok()) {
            std::fprintf(stderr, "level-solver: %s\n", run.error().c_str());
            RemoveDir(dir);
            return 2;
        }
        ShotResult r = run.Play({{x, y}, wait});
        const auto& g = run.lastGesture();
        std::printf(
            "level %d drag (%.3f, %.3f) wait %d: %s, stars %d, striker at (%.2f, %.2f), nearest %.2f\n"
            "gesture: press (%.0f, %.0f) begin (%.0f, %.0f) release (%.0f, %.0f) on frames %ld..%ld\n",
            level, x, y, wait, r.goal ? "goal" : "no goal", r.stars, r.rest.x, r.rest.y, r.closest, g.press.x,
            g.press.y, g.begin.x, g.begin.y, g.release.x, g.release.y, run.lastPressFrame(),
            run.lastPressFrame() + 1 + LevelRun::kDragFrames);
        code = r.goal && r.stars == 3 ? 0 : 1;
    }
    RemoveDir(dir);
    return code;
}

// ---- coordinator ---------------------------------------------------------------------------

std::string SelfPath() {
    // The link gives the running program's full path, so workers use the same binary whatever the
    // current folder or the name it was called by.
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("level-solver") : p.string();
}

// Expects a solution as RunWorker writes it: the members are read from a const object without
// defaults, so each must be present. The lines starting with # describe the shot; the last two set
// the screen size and play the gesture.
std::string ScriptText(int level, const Json& s, const std::string& pack) {
    auto pt = [](const Json& p) {
        // Pixels are rounded to the nearest whole number, so 101.6 becomes 102.
        return std::to_string(std::lround(p[0].get<double>())) + "," +
               std::to_string(std::lround(p[1].get<double>()));
    };
    std::ostringstream o;
    o << "# Level " << level << " in one shot: drag (" << Fixed(s["drag"][0].get<double>(), 3) << ", "
      << Fixed(s["drag"][1].get<double>(), 3) << ") world units, released on frame "
      << s["releaseFrame"].get<long>() << ".\n"
      << (pack.empty() ? "# kestrun --scene PlayScene --level " + std::to_string(level)
                       : "# level " + std::to_string(level) + " of the pack " + pack +
                             "; a pack opens on its first level: kestrun --level-pack " + pack)
      << " --script <this file>\n"
      << "screen " << LevelRun::kScreenWidth << "x" << LevelRun::kScreenHeight << "\n"
      << "@" << s["pressFrame"].get<long>() << " drag " << pt(s["press"]) << " -> " << pt(s["begin"])
      << " frames 1 -> " << pt(s["release"]) << " frames " << LevelRun::kDragFrames << "\n";
    return o.str();
}

std::string Table(const Json& levels) {
    std::ostringstream o;
    o << "| level | name | sliders | pads | one shot | ≤ 2 shots | release ± px | angle ± ° | strength ± % "
         "| frames −/+ | solution: drag (x, y), release frame | shots | solve time |\n"
      << "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|\n";
    // Entries kept from an earlier solutions file may lack members, so most are read with a
    // default.
    for (const auto& l : levels) {
        o << "| " << l["level"].get<int>() << " | " << l.value("name", std::string()) << " | "
          << l.value("sliders", 0) << " | " << l.value("pads", 0) << " | "
          << SharePercent(l.value("oneShotShare", 0.0)) << " | " << SharePercent(l.value("twoShotShare", 0.0))
          << " | ";
        if (l.contains("solution")) {
            const auto& s = l["solution"];
            Precision p = Precision::FromJson(s.value("precision", Json()));
            o << p.pixels << " | " << Fixed(p.Angle(), 1) << " | " << Fixed(100 * p.Strength(), 0) << " | "
              << (l.value("sliders", 0) > 0
                      ? (s.value("wait", 0) > 0 ? std::to_string(p.framesMinus) : std::string("–")) + " / " +
                            std::to_string(p.framesPlus)
                      : std::string("–"))
              << " | (" << Fixed(s["drag"][0].get<double>(), 2) << ", "
              << Fixed(s["drag"][1].get<double>(), 2) << "), " << s["releaseFrame"].get<long>();
        } else {
            o << "– | – | – | – | none";
        }
        o << " | " << l.value("shotsPlayed", 0L) << " | " << Fixed(l.value("seconds", 0.0), 1) << " s |\n";
    }
    return o.str();
}

bool WriteMarkdown(const std::string& path, const std::string& table) {
    std::string text;
    std::string block = std::string(kTableBegin) + "\n" + table + kTableEnd;
    if (engine::ReadFile(path, text)) {
        auto b = text.find(kTableBegin), e = text.find(kTableEnd);
        // Text around the table survives only if both markers are present in the right order. The
        // end marker is skipped in the old text because `block` brings its own; otherwise each run
        // would add another.
        if (b != std::string::npos && e != std::string::npos && e > b) {
            text = text.substr(0, b) + block + text.substr(e + std::strlen(kTableEnd));
            return WriteText(path, text);
        }
    }
    return WriteText(path, block + "\n");
}

// Returns 0 when every requested level has a solution, 1 when some have none, and 2 when a level
// is unknown, no worker could be started or an output could not be written.
int Coordinate(const Settings& settings) {
    auto start = Clock::now();
    std::map<int, int> inFile = LevelsInFile(settings.pack);
    std::vector<int> levels = settings.levels;
    if (levels.empty())
        for (const auto& [n, sliders] : inFile) levels.push_back(n);
    // Checked before any worker starts, so one wrong number ends the run at once instead of after
    // a long search.
    for (int n : levels)
        if (!inFile.count(n)) {
            std::fprintf(stderr, "level-solver: the %s has no level %d\n",
                         settings.pack.empty() ? "level file" : "level pack", n);
            return 2;
        }
    // Boards with sliders cannot stop a shot early: start them first.
    std::stable_sort(levels.begin(), levels.end(),
                     [&](int a, int b) { return (inFile[a] > 0) > (inFile[b] > 0); });

    const int cpus = leveltools::WorkerPool::UsableCpus();
    leveltools::WorkerPool pool(settings.jobs);
    const int jobs = pool.jobs();
    std::string self = SelfPath();
    std::string tmp = FreshDataDir("results");
    fs::create_directories(tmp);

    std::string waits;
    // Joined with commas as --waits expects them: 0 and 30 become "0,30".
    for (int w : settings.search.waits) waits += (waits.empty() ? "" : ",") + std::to_string(w);
    std::vector<leveltools::WorkerPool::Job> workers;
    std::vector<std::string> resultFiles;
    for (int n : levels) {
        resultFiles.push_back((fs::path(tmp) / ("level-" + std::to_string(n) + ".json")).string());
        // Jobs, result files and `levels` are filled in the same order, and the callback below
        // uses one index for all of them, so `levels` must not be reordered from here on. The grid
        // step travels as text with four decimals: 0.33333 reaches the worker as 0.3333.
        leveltools::WorkerPool::Job j{
            {self, "--worker", std::to_string(n), "--result", resultFiles.back(), "--grid",
             Fixed(settings.search.gridStep, 4), "--waits", waits, "--two-shot",
             std::to_string(settings.search.twoShotFirsts) + "," +
                 std::to_string(settings.search.twoShotSeconds)},
            {}};
        if (!settings.pack.empty()) j.argv.insert(j.argv.end(), {"--pack", settings.pack});
        workers.push_back(std::move(j));
    }
    std::map<int, Json> state;
    std::map<int, double> took;
    int done = 0;
    std::fprintf(stderr, "level-solver: %zu levels, %d workers (%d usable CPUs)\n", levels.size(), jobs,
                 cpus);
    bool started = pool.Run(workers, [&](const leveltools::WorkerPool::Ended& ended) {
        const int level = levels[ended.index];
        took[level] = ended.seconds;
        auto result = ReadJson(resultFiles[ended.index]);
        // A worker that crashed leaves no readable file. Its level gets an error entry and, having
        // no solution, counts as unsolved.
        state[level] = result ? *result : Json{{"error", "the worker ended without a result"}};
        const Json& st = state[level];
        ++done;
        std::fprintf(stderr, "  level %2d: %s, one shot %s, %ld shots (%d/%zu, %.1f s)\n", level,
                     st.contains("solution") ? "solved" : "NOT solved",
                     SharePercent(st.value("searched", 0) > 0
                                      ? st.value("wins", 0) / static_cast<double>(st.value("searched", 1))
                                      : 0)
                         .c_str(),
                     st.value("shotsPlayed", 0L), done, levels.size(), took[level]);
    });
    // The callback has already read the results into `state`, so the files are no longer needed.
    RemoveDir(tmp);
    if (!started) {
        std::fprintf(stderr, "level-solver: cannot start a worker\n");
        return 2;
    }
    double total = std::chrono::duration<double>(Clock::now() - start).count();

    // Merge into the solutions file: levels not searched now keep their entry.
    std::map<int, Json> entries;
    if (auto old = ReadJson(settings.out); old && old->contains("levels") && (*old)["levels"].is_array())
        for (const auto& l : (*old)["levels"]) entries[l.value("level", 0)] = l;
    int unsolved = 0;
    for (int n : levels) {
        const Json& s = state[n];
        // Starts empty rather than from the old entry, so a solution from an earlier run
        // disappears when the level is searched again without success.
        Json e;
        e["level"] = n;
        e["name"] = leveltools::LevelSourceName(settings.sources, n);
        int searched = s.value("searched", 0), wins = s.value("wins", 0);
        // A level that failed before its search has 0 shots searched, and the test avoids dividing
        // by it. With 40 searched and 3 wins the share is 0.075.
        e["oneShotShare"] = searched > 0 ? static_cast<double>(wins) / searched : 0.0;
        e["twoShotShare"] = s.value("twoShotShare", 0.0);
        e["searched"] = searched;
        e["wins"] = wins;
        e["sliders"] = s.value("obstacles", 0);
        e["pads"] = s.value("pads", 0);
        e["closest"] = s.value("closest", 0.0);
        e["shotsPlayed"] = s.value("shotsPlayed", 0L);
        if (s.contains("solution")) {
            e["solution"] = s["solution"];
        } else {
            ++unsolved;
        }
        if (s.contains("error")) e["error"] = s["error"];
        e["seconds"] = took[n];
        entries[n] = e;
    }
    Json file;
    file["about"] =
        "One-shot solutions found by tools/level-solver; drag in world units as the aiming code measures the "
        "gesture (press, begin, release in pixels of a 540 x 960 screen), wait in frames after the first frame "
        "of the play scene (LevelRun).";
    // The grid, waits, jobs and total time describe this run; entries kept from before may have
    // been searched with other settings.
    file["grid"] = settings.search.gridStep;
    file["waits"] = settings.search.waits;
    file["jobs"] = jobs;
    file["totalSeconds"] = total;
    file["levels"] = Json::array();
    // The map is ordered by number, so the file lists levels in ascending order whatever order the
    // workers ran in.
    for (auto& [n, e] : entries) file["levels"].push_back(e);
    if (!WriteText(settings.out, file.dump(1) + "\n")) {
        std::fprintf(stderr, "level-solver: cannot write %s\n", settings.out.c_str());
        return 2;
    }
    if (!settings.scripts.empty()) {
        // Scripts are written for the levels searched now, not for entries merely kept. Numbers
        // are padded to two digits: level 7 gives level07.script, level 120 gives level120.script.
        for (int n : levels) {
            const Json& e = entries[n];
            if (!e.contains("solution")) continue;
            char name[32];
            std::snprintf(name, sizeof name, "level%02d.script", n);
            WriteText((fs::path(settings.scripts) / name).string(),
                      ScriptText(n, e["solution"], settings.pack));
        }
    }
    // The table is made from the merged list, so it also shows levels this run did not search.
    if (!settings.markdown.empty() && !WriteMarkdown(settings.markdown, Table(file["levels"]))) {
        std::fprintf(stderr, "level-solver: cannot write %s\n", settings.markdown.c_str());
        return 2;
    }
    std::fprintf(stderr,
                 "level-solver: %zu levels in %.1f s on %d workers (%d usable CPUs); %d without a solution\n",
                 levels.size(), total, jobs, cpus, unsolved);
    return unsolved == 0 ? 0 : 1;
}

void Usage() {
    std::fputs(
        "usage: level-solver [--jobs N] [--grid STEP] [--waits A,B,..] [--two-shot F,S] [--sources DIR]\n"
        "                    [--out FILE] [--scripts DIR] [--markdown FILE] [--pack FILE] [LEVEL...]\n"
        "       level-solver [--pack FILE] --replay LEVEL X Y WAIT\n",
        stderr);
}

}  // namespace

int Solver::Main(const std::vector<std::string>& args) {
    Settings s;
    int worker = 0;
    std::string result;
    std::vector<std::string> replay;
    std::vector<int> twoShot;
    bool help = false;
    leveltools::ToolArgs options;
    options.Int("--jobs", s.jobs, 1, INT_MAX);
    options.Float("--grid", s.search.gridStep, 0.02f, 6);
    options.IntList("--waits", s.search.waits, 0, INT_MAX);
    // Read into a list of its own, because the option is one argument holding two numbers; the
    // exact count is checked after parsing.
    options.IntList("--two-shot", twoShot, INT_MIN, INT_MAX);
    options.Text("--sources", s.sources);
    options.Text("--out", s.out);
    options.Text("--scripts", s.scripts);
    options.Text("--markdown", s.markdown);
    options.Text("--pack", s.pack);
    // Coordinate passes --worker and --result to its own child processes, and the usage text
    // leaves them out.
    options.Int("--worker", worker, INT_MIN, INT_MAX);
    options.Text("--result", result);
    options.Texts("--replay", 4, replay);
    options.Flag("--help", help);
    options.Flag("-h", help);
    options.Levels(s.levels);
    // The comma operator prints the usage and then returns the code: 2 for bad arguments, 0 when
    // help was asked for.
    if (!options.Parse(args)) return Usage(), 2;
    if (help) return Usage(), 0;
    if (!twoShot.empty()) {
        if (twoShot.size() != 2) return Usage(), 2;
        s.search.twoShotFirsts = twoShot[0];
        s.search.twoShotSeconds = twoShot[1];
    }
    // Replay is tested first, so it wins over --worker and over any levels listed.
    if (!replay.empty()) {
        int level = 0, wait = 0;
        float x = 0, y = 0;
        if (!ParseInt(replay[0], level) || !leveltools::ParseFloat(replay[1], x) ||
            !leveltools::ParseFloat(replay[2], y) || !ParseInt(replay[3], wait))
            return Usage(), 2;
        return RunReplay(level, x, y, wait, s.pack);
    }
    // 0 means no worker number was given. A worker reports only through its result file, so it
    // refuses to start without a path for one.
    if (worker > 0) return result.empty() ? 2 : RunWorker(worker, result, s.search, s.pack);
    return Coordinate(s);
}

}  // namespace levelsolver

/*
 * Builds the sheet in two passes. First, child processes of the game write one PNG per level into
 * a temporary folder; then Compose loads these files, shrinks them and draws them in a grid with
 * captions from the solutions file and the level sources. The passes are joined only by the folder
 * and the file name pattern, which must be the same in both. A missing screenshot does not stop
 * the run: its cell is filled with dark red, the sheet is still saved, and the exit code is 1.
 */
#include "tools/level-sheet/LevelSheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "tools/level-common/LevelSources.h"
#include "tools/level-common/ToolArgs.h"
#include "tools/level-common/WorkerPool.h"

namespace levelsheet {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Settings {
    std::string game;
    std::string out = "build/levels-contact-sheet.png";
    std::string solutions = std::string(KESTRUN_RESOURCE_DIR) + "/levels/solutions/solutions.json";
    std::string sources = std::string(KESTRUN_RESOURCE_DIR) + "/levels";
    // 0 cannot be given on the command line; it makes WorkerPool use as many workers as UsableCpus
    // reports.
    int jobs = 0;
    int columns = 10;
    int scale = 3;  // the 540 x 960 screenshots become 180 x 320 thumbnails
    // Empty means every level source found in the sources folder.
    std::vector<int> levels;
};

struct Label {
    std::string title;   // "12  Lanterns"
    std::string shares;  // "1 shot 34%  ·  ≤2 shots 61%"
};

using leveltools::SharePercent;

std::map<int, Label> Labels(const Settings& s, const std::vector<int>& levels) {
    std::map<int, Json> entries;
    std::ifstream in(s.solutions);
    if (in) {
        // With exceptions turned off, malformed JSON gives a discarded value. That is not an
        // object, so the entries stay empty and each level is labelled as not solved yet.
        Json j = Json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("levels") && j["levels"].is_array())
            for (const auto& l : j["levels"])
                if (l.is_object()) entries[l.value("level", 0)] = l;
    }
    std::map<int, Label> labels;
    for (int n : levels) {
        Label l;
        l.title = std::to_string(n) + "  " + leveltools::LevelSourceName(s.sources, n);
        auto it = entries.find(n);
        if (it != entries.end()) {
            l.shares = "1 shot " + SharePercent(it->second.value("oneShotShare", 0.0)) +
                       "  \u00b7  \u2264 2: " + SharePercent(it->second.value("twoShotShare", 0.0));
            // Compose searches for this word to pick the red text colour, so the two must change
            // together.
            if (!it->second.contains("solution")) l.shares = "UNSOLVED  " + l.shares;
        } else {
            l.shares = "not solved yet";
        }
        labels[n] = l;
    }
    return labels;
}

// Screenshots of the levels, several game starts at once. True when every one was written.
bool TakeScreenshots(const Settings& s, const std::vector<int>& levels, const fs::path& dir) {
    std::vector<leveltools::WorkerPool::Job> starts;
    for (int n : levels) {
        std::string shot = (dir / ("level" + std::to_string(n) + ".png")).string();
        // One data folder per level, so games running at the same time do not share one.
        std::string data = (dir / ("data" + std::to_string(n))).string();
        // The video and audio drivers set below let SDL run without a display or a sound device.
        starts.push_back({{s.game, "--headless", "--scene", "PlayScene", "--level", std::to_string(n),
                           "--frames", "3", "--screenshot", shot, "--data-dir", data, "--log-level", "error"},
                          {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}});
    }
    bool ok = true;
    // The jobs were added in the order of the levels, so a job's index is also the index of its
    // level. The callback runs on this thread, so it can set ok directly.
    bool started = leveltools::WorkerPool(s.jobs).Run(starts, [&](const leveltools::WorkerPool::Ended& e) {
        if (e.code != 0) {
            std::fprintf(stderr, "level-sheet: the screenshot of level %d failed\n", levels[e.index]);
            ok = false;
        }
    });
    // Exit codes alone would not show levels whose process was never created; started covers
    // those.
    return started && ok;
}

// Area-averaged downscale by an integer factor (the software blitter only stretches nearest).
SDL_Surface* Downscale(SDL_Surface* src, int factor) {
    // One fixed format of four bytes per pixel lets the loops below address channels directly,
    // whatever format the PNG was loaded in.
    SDL_Surface* in = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!in) return nullptr;
    // The division drops a remainder: at factor 7 a width of 540 gives 77 pixels, which use 539
    // columns, and the last column is left out.
    int w = in->w / factor, h = in->h / factor;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!out) {
        SDL_FreeSurface(in);
        return nullptr;
    }
    SDL_LockSurface(in);
    SDL_LockSurface(out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // At factor 3 a channel sums nine bytes, at most 2295, far beyond a Uint8, so the sum
            // is kept wide until it is divided.
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                // Rows are reached through the pitch, since a surface may have padding after its
                // pixels.
                const auto* row = static_cast<const Uint8*>(in->pixels) + (y * factor + dy) * in->pitch;
                for (int dx = 0; dx < factor; ++dx)
                    for (int c = 0; c < 4; ++c) sum[c] += row[(x * factor + dx) * 4 + c];
            }
            auto* o = static_cast<Uint8*>(out->pixels) + y * out->pitch + x * 4;
            for (int c = 0; c < 4; ++c) o[c] = static_cast<Uint8>(sum[c] / (factor * factor));
        }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(in);
    SDL_FreeSurface(in);
    return out;
}

// Tries the resource folder before the system's font folder. A file that exists but does not open
// falls through to the next folder, and null means that neither gave a font. The caller closes the
// font.
TTF_Font* OpenFont(bool bold, int size) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const fs::path& dir :
         {fs::path(KESTRUN_RESOURCE_DIR) / "fonts", fs::path("/usr/share/fonts/truetype/dejavu")}) {
        fs::path p = dir / file;
        if (fs::exists(p))
            if (TTF_Font* f = TTF_OpenFont(p.string().c_str(), size)) return f;
    }
    return nullptr;
}

void DrawText(SDL_Surface* sheet, TTF_Font* font, const std::string& text, SDL_Color colour, int x, int y,
              int maxWidth) {
    // Accepting a null font lets Compose draw the boards without captions when a font is missing.
    if (!font || text.empty()) return;
    SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (!t) return;
    // Text that is too wide is cut off, not shrunk, so a long title cannot run into the next
    // column.
    SDL_Rect src{0, 0, std::min(t->w, maxWidth), t->h};
    SDL_Rect dst{x, y, src.w, src.h};
    SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(t, &src, sheet, &dst);
    SDL_FreeSurface(t);
}

bool Compose(const Settings& s, const std::vector<int>& levels, const fs::path& dir) {
    std::map<int, Label> labels = Labels(s, levels);
    // No more columns than levels, so 4 levels at the default of 10 columns make a sheet 4 columns
    // wide.
    const int cols = std::max(1, std::min<int>(s.columns, static_cast<int>(levels.size())));
    // Rounds up: 23 levels in 10 columns give (23 + 9) / 10 = 3 rows.
    const int rows = (static_cast<int>(levels.size()) + cols - 1) / cols;
    // The grid is laid out for screenshots of 540 x 960, while Downscale takes its size from the
    // image it gets. If the game's screenshot size changes, these numbers must follow.
    const int thumbW = 540 / s.scale, thumbH = 960 / s.scale;
    const int gap = 14, labelH = 40, header = 54;
    // A gap comes before the first column and after each one: 10 columns of 180 pixels give 14 +
    // 10 * 194 = 1954.
    const int width = gap + cols * (thumbW + gap);
    const int height = header + rows * (thumbH + labelH + gap) + gap;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!sheet) return false;
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 10, 10, 20, 255));
    TTF_Font* big = OpenFont(true, 24);
    TTF_Font* bold = OpenFont(true, 13);
    TTF_Font* plain = OpenFont(false, 11);
    if (!big || !bold || !plain)
        std::fprintf(stderr, "level-sheet: DejaVu fonts not found; labels are left out\n");
    // front and back need at least one level, which Main has made sure of. The title names the
    // first and last in the order given.
    DrawText(sheet, big,
             "Kestrun levels " + std::to_string(levels.front()) + "\u2013" + std::to_string(levels.back()) +
                 ": shares of the searched shots that win",
             {230, 236, 255, 255}, gap, 14, width - 2 * gap);
    bool ok = true;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        int n = levels[i];
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        int x = gap + col * (thumbW + gap), y = header + row * (thumbH + labelH + gap);
        SDL_Surface* shot = IMG_Load((dir / ("level" + std::to_string(n) + ".png")).string().c_str());
        if (shot) {
            if (SDL_Surface* thumb = Downscale(shot, s.scale)) {
                SDL_Rect dst{x, y, thumb->w, thumb->h};
                // Without blending, the thumbnail's pixels replace the background as they are,
                // alpha included.
                SDL_SetSurfaceBlendMode(thumb, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(thumb, nullptr, sheet, &dst);
                SDL_FreeSurface(thumb);
            }
            SDL_FreeSurface(shot);
        } else {
            SDL_Rect r{x, y, thumbW, thumbH};
            SDL_FillRect(sheet, &r, SDL_MapRGBA(sheet->format, 60, 0, 0, 255));
            ok = false;
        }
        const Label& l = labels[n];
        bool unsolved = l.shares.find("UNSOLVED") != std::string::npos;
        // Both caption lines must fit in the labelH strip under the thumbnail: the title starts 5
        // pixels down and the shares 22.
        DrawText(sheet, bold, l.title, {240, 240, 250, 255}, x, y + thumbH + 5, thumbW);
        DrawText(sheet, plain, l.shares,
                 unsolved ? SDL_Color{255, 90, 90, 255} : SDL_Color{150, 200, 255, 255}, x, y + thumbH + 22,
                 thumbW);
    }
    // The fonts must be closed here, before Main calls TTF_Quit.
    if (big) TTF_CloseFont(big);
    if (bold) TTF_CloseFont(bold);
    if (plain) TTF_CloseFont(plain);
    std::error_code ec;
    // A bare file name has no parent to create. An error from creating the folder is not reported
    // here; it shows when the save below fails.
    if (fs::path(s.out).has_parent_path()) fs::create_directories(fs::path(s.out).parent_path(), ec);
    if (IMG_SavePNG(sheet, s.out.c_str()) != 0) {
        std::fprintf(stderr, "level-sheet: cannot write %s: %s\n", s.out.c_str(), SDL_GetError());
        ok = false;
    }
    SDL_FreeSurface(sheet);
    return ok;
}

void Usage() {
    std::fputs(
        "usage: level-sheet --game KESTRUN [--out FILE] [--solutions FILE] [--sources DIR] [--jobs N]\n"
        "                   [--columns N] [--scale N] [LEVEL...]\n",
        stderr);
}

}  // namespace

int LevelSheet::Main(const std::vector<std::string>& args) {
    Settings s;
    leveltools::ToolArgs options;
    options.Text("--game", s.game);
    options.Text("--out", s.out);
    options.Text("--solutions", s.solutions);
    options.Text("--sources", s.sources);
    options.Int("--jobs", s.jobs, 1, INT_MAX);
    options.Int("--columns", s.columns, 1, INT_MAX);
    options.Int("--scale", s.scale, 1, 8);
    options.Levels(s.levels);
    // The comma operator prints the usage first and then gives 2 as the return value.
    if (!options.Parse(args)) return Usage(), 2;
    if (s.game.empty()) return Usage(), 2;
    std::vector<int> levels = s.levels.empty() ? leveltools::LevelSourceNumbers(s.sources) : s.levels;
    if (levels.empty()) {
        std::fprintf(stderr, "level-sheet: no levels in %s\n", s.sources.c_str());
        return 1;
    }
    std::mt19937_64 rng(std::random_device{}());
    // The process id and a random number keep the folders of runs at the same time apart.
    fs::path dir = fs::temp_directory_path() /
                   ("kestrun-sheet-" + std::to_string(getpid()) + "-" + std::to_string(rng() % 100000));
    fs::create_directories(dir);
    // The result is only kept for the exit code; the sheet is composed even when some screenshots
    // failed.
    bool shots = TakeScreenshots(s, levels, dir);
    // SDL is started without subsystems, since the sheet is drawn on surfaces in memory and needs
    // no window.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "level-sheet: SDL: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    bool sheet = Compose(s, levels, dir);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    std::error_code ec;
    // With the error code, a temporary folder that cannot be removed neither throws nor changes
    // the result.
    fs::remove_all(dir, ec);
    if (sheet) std::printf("level-sheet: %zu levels -> %s\n", levels.size(), s.out.c_str());
    // The sheet may have been written and announced above while a failed game start still makes
    // this 1.
    return shots && sheet ? 0 : 1;
}

}  // namespace levelsheet

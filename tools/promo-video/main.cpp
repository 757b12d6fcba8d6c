// promo-video: short clips of levels played by their stored one-shot solutions, rendered by the
// game itself (headless, the real renderer) and encoded as VP8 in WebM.
//
//   promo-video --out DIR [--levels 12,31,44] [--size N] [--seconds S] [--fps F]
//
// Writes DIR/level<N>.webm for each level: a square of the play screen's middle (where the board
// is), N pixels a side (default 360), S seconds long (default 4) at F frames a second (default
// 30; 60 must be a multiple of it) at most: a clip ends a little after the goal. The game runs at 540 x 960, the size the solutions were
// recorded for, so every shot lands as it does in the tests. A clip is written beside its place
// and moved there when complete.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/Engine.h"
#include "engine/FileUtil.h"
#include "engine/PlayerPrefs.h"
#include "engine/platform/Display.h"
#include "tools/promo-video/VideoEncoder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLeadFrames = 30;        // game frames the first picture is held
constexpr int kAfterGoalFrames = 100;  // game frames recorded after the goal

int Usage(const char* why) {
    if (why) std::fprintf(stderr, "promo-video: %s\n", why);
    std::fputs("usage: promo-video --out DIR [--levels 12,31,44] [--size N] [--seconds S] [--fps F]\n",
               why ? stderr : stdout);
    return why ? 2 : 0;
}

bool ParseNumber(const std::string& text, int lo, int hi, int& out) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int v = std::stoi(text);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Plays one level's solution and writes its clip; false with a message on failure.
bool Record(int level, const fs::path& out, int size, int seconds, int fps) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.script", level);
    fs::path script = fs::path(KESTRUN_RESOURCE_DIR) / "levels" / "solutions" / name;
    fs::path work = out.parent_path() / (".work-" + out.stem().string());
    std::error_code ec;
    fs::remove_all(work, ec);
    if (!engine::EnsureDirectory(work.string())) {
        std::fprintf(stderr, "promo-video: cannot create %s\n", work.c_str());
        return false;
    }
    app::Options options;
    options.headless = true;
    options.offline = true;
    options.dataDir = work.string();
    options.scene = "PlayScene";
    options.level = level;
    options.scriptFile = script.string();
    options.screenshot = (work / "unused.png").string();  // asks for the offscreen display
    options.logLevel = engine::LogLevel::Error;
    bool ok = false;
    {
        app::AppSession session(options);
        if (!session.ok()) {
            std::fprintf(stderr, "promo-video: level %d: %s\n", level, session.error().c_str());
            fs::remove_all(work, ec);
            return false;
        }
        auto* display = session.engine().GetSystem<engine::Display>();
        if (!display || !display->renderer()) {
            std::fprintf(stderr, "promo-video: no offscreen display\n");
            fs::remove_all(work, ec);
            return false;
        }
        promovideo::EncoderOptions enc;
        enc.width = enc.height = size;
        enc.framesPerSecond = fps;
        fs::path part = out.parent_path() / ("." + out.filename().string() + ".part");
        std::string why;
        auto encoder = promovideo::VideoEncoder::Create(part.string(), enc, &why);
        if (!encoder) {
            std::fprintf(stderr, "promo-video: %s\n", why.c_str());
            fs::remove_all(work, ec);
            return false;
        }
        const int side = std::min(display->width(), display->height());
        SDL_Rect crop{(display->width() - side) / 2, (display->height() - side) / 2, side, side};
        std::vector<std::uint8_t> pixels(static_cast<size_t>(side) * side * 4 + 64);
        const int step = 60 / fps;
        const std::string record = "Level" + std::to_string(level);
        long goalFrame = -1;
        ok = true;
        for (long frame = 0; ok && frame < seconds * 60L; ++frame) {
            session.Step(1);
            // The clip ends a while after the goal, once the result panel has shown the stars.
            if (goalFrame < 0 && engine::PlayerPrefs::HasKey(record)) goalFrame = frame;
            if (goalFrame >= 0 && frame > goalFrame + kAfterGoalFrames) break;
            if (frame % step) continue;
            ok = SDL_RenderReadPixels(display->renderer(), &crop, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                                      side * 4) == 0;
            // The board rests a moment before the shot.
            for (int i = 0; ok && i < (frame == 0 ? kLeadFrames / step : 1); ++i)
                ok = encoder->AddFrame(pixels.data(), side * 4, side, side);
        }
        ok = ok && encoder->Finish();
        if (!ok) std::fprintf(stderr, "promo-video: level %d: %s\n", level, encoder->error().c_str());
        encoder.reset();
        if (ok) fs::rename(part, out, ec);
        if (ec) {
            std::fprintf(stderr, "promo-video: cannot move the clip to %s\n", out.c_str());
            ok = false;
        }
        fs::remove(part, ec);
    }
    fs::remove_all(work, ec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::vector<int> levels;
    int size = 360, seconds = 4, fps = 30;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") return Usage(nullptr);
        if (i + 1 >= argc) return Usage(("unknown option or missing value: " + a).c_str());
        std::string v = argv[++i];
        if (a == "--out") {
            outDir = v;
        } else if (a == "--levels") {
            levels.clear();
            for (std::size_t at = 0; at <= v.size();) {
                std::size_t comma = v.find(',', at);
                int n = 0;
                if (!ParseNumber(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at), 1,
                                 60, n))
                    return Usage("levels are numbers from 1 to 60, separated by commas");
                levels.push_back(n);
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else if (a == "--size") {
            if (!ParseNumber(v, 16, 1080, size) || size % 2)
                return Usage("the size is an even number from 16 to 1080");
        } else if (a == "--seconds") {
            if (!ParseNumber(v, 1, 60, seconds)) return Usage("seconds from 1 to 60");
        } else if (a == "--fps") {
            if (!ParseNumber(v, 1, 60, fps) || 60 % fps) return Usage("the frame rate must divide 60");
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    if (outDir.empty()) return Usage("--out is needed");
    if (levels.empty()) levels = {12, 31, 44};
    if (!engine::EnsureDirectory(outDir))
        return std::fprintf(stderr, "promo-video: cannot create %s\n", outDir.c_str()), 1;
    // The game renders offscreen and plays no sound, whatever the environment says.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (int level : levels) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d.webm", level);
        fs::path out = fs::path(outDir) / name;
        if (!Record(level, out, size, seconds, fps)) return 1;
        std::printf("promo-video: %s\n", out.c_str());
    }
    return 0;
}

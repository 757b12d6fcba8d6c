// Memory over a whole run of the game: all 60 levels started one after the other in one app start
// (the play scene loaded again for each, as the next-level button does), a shot played in each,
// every frame drawn offscreen at 540 x 960, and then the 60 levels once more. Prints the resident
// memory after each tenth level; the figure judged is the growth over the second lap (the first
// lap reaches the high-water mark of the largest boards): a leak (textures, bodies, objects of old
// scenes, caches) shows as steady growth. Not a timed benchmark: run it as it is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/App.h"
#include "engine/Engine.h"
#include "engine/input/InputSystem.h"
#include "game/DragFromAnywhere.h"
#include "game/LevelSelector.h"

namespace fs = std::filesystem;

namespace {

long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path folder =
        fs::temp_directory_path() / ("kestrun-memory-" + std::to_string(std::random_device{}()));
    app::Options options;
    options.headless = true;
    options.scene = "PlayScene";
    options.level = 1;
    options.dataDir = folder.string();
    options.logLevel = engine::LogLevel::Error;
    options.screenshot = (folder / "unused.png").string();  // draw every frame offscreen
    long first = 0, last = 0, lapStart = 0;
    {
        app::AppSession session(options);
        if (!session.ok()) {
            std::fprintf(stderr, "the play scene did not start: %s\n", session.error().c_str());
            return 1;
        }
        auto* input = session.engine().GetSystem<engine::InputSystem>();
        for (int n = 1; n <= 120; ++n) {
            const int level = (n - 1) % 60 + 1;
            const bool secondLap = n > 60;
            if (n > 1) {
                LevelSelector::SELECTED_LEVEL = level;
                session.engine().RequestLoad("PlayScene");
            }
            session.Step(30);
            // One shot: a drag from the centre, released, then the shot's three seconds.
            engine::Vec2 centre{270, 480};
            input->InjectPress(centre);
            session.Step(1);
            for (int i = 1; i <= 8; ++i) {
                input->InjectMove(centre + engine::Vec2{0, -20.f * i});
                session.Step(1);
            }
            input->InjectRelease(centre + engine::Vec2{0, -160});
            session.Step(secondLap ? 60 : 200);
            long rss = StatusKiB("VmRSS");
            if (n == 1) first = rss;
            if (n == 60) lapStart = rss;
            last = rss;
            if (level == 1 || level % 10 == 0)
                std::printf("lap %d, after level %2d: resident %6.1f MiB\n", secondLap ? 2 : 1, level,
                            rss / 1024.0);
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    std::printf("first lap: %+.1f MiB from level 1 to 60 (the largest boards set the high-water mark)\n",
                (lapStart - first) / 1024.0);
    std::printf("RATIO memory growth over 60 more levels in the same run: %+.1f MiB (goal: no growth)\n",
                (last - lapStart) / 1024.0);
    std::printf("peak resident of the run: %.1f MiB\n", StatusKiB("VmHWM") / 1024.0);
    return 0;
}

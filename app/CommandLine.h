#pragma once
// The game's command line.
#include <optional>
#include <string>
#include <vector>

#include "engine/Debug.h"

namespace app {

struct Options {
    std::string dataDir;            // --data-dir DIR
    std::string configFile;         // --config FILE
    int width = 540, height = 960;  // --size WxH
    bool headless = false;          // --headless
    bool offline = false;           // --offline: the device counts as not reachable for the whole run
    long frames = -1;               // --frames N
    std::string scene;              // --scene NAME ("" = the first scene)
    int level = 0;                  // --level N (0 = not given)
    std::string levelPack;          // --level-pack FILE: play the first level of a bundle of scenes
    std::string scriptFile;         // --script FILE
    std::string recordFile;         // --record FILE
    std::string screenshot;         // --screenshot FILE
    bool overlay = false;           // --overlay (the diagnostics overlay, also F3)
    engine::LogLevel logLevel = engine::LogLevel::Info;  // --log-level
    std::string language;                                // --language NAME ("" = the system locale's)
    std::string dialog;                                  // --dialog NAME ("" = none)
    bool moreAppsStrip = false;    // --more-apps-strip: the more-apps bottom strip on the home screen
    std::optional<unsigned> seed;  // --seed N (headless runs default to kHeadlessSeed)
    bool showHelp = false;
    bool showVersion = false;
};

/// The random seed of a headless run without --seed, so its every frame is the same each time.
constexpr unsigned kHeadlessSeed = 1;

struct ParseResult {
    Options options;
    std::string error;  // non-empty: print it and exit 2
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
/// The dialogs --dialog can open.
const std::vector<std::string>& DialogNames();

}  // namespace app

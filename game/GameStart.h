#pragma once
// The start of the game, written once. The app (app/App.cpp), the level tools and the test
// fixtures all start the game through StartGame, so what a test or the solver plays is what a
// player's run builds.
//
// In order: the product facts, the data folder (created), the caller's step on it (the app takes
// its lock and its log file there), the preference store on its prefs.json, a new Engine (which
// resets the per-run statics), the random seed, the systems every run has in the order they take
// part in each frame phase (2D physics, audio, tweens), the plug-in's settings over the compiled
// defaults with what follows from them (web limits, offline), the game's scenes, the caller's
// step before the input (the app checks its first scene and opens its display there), and last
// the input and UI systems. Loading a scene is left to the caller.
//
// The run state of the process (Application::ResetRunState, the language, the development flag)
// is the caller's: tests set it before they start.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace kestrun {

struct StartOptions {
    /// The data folder; "" keeps the one already set (or the product's default).
    std::string dataDir;
    /// Seeds the random generator; none leaves it as it is.
    std::optional<std::uint32_t> seed;
    /// Opens the sound device (windowed runs); otherwise the audio is silent (headless runs,
    /// tests, tools) and never touches a device.
    bool audioDevice = false;
    /// The screen size the input and UI start with (a display, once open, has the last word).
    int width = 540;
    int height = 960;
    /// A settings file that must be read; "" reads settings.json in the data folder when there
    /// is one.
    std::string settingsFile;
    /// The internet counts as not reachable for the whole run (the setting "OFFLINE" does too).
    bool offline = false;
    /// Called once the data folder exists, before the preference store opens. Returning a
    /// reason stops the start with it.
    std::function<std::string(const std::string& dataFolder)> onDataFolder;
    /// Called with the scenes registered, before the input and UI systems are installed.
    /// Returning a reason stops the start with it.
    std::function<std::string(engine::Engine&)> beforeInput;
};

/// Starts the game as described above. *error is "" on success, else why the start stopped; the
/// engine is returned whenever it was made (shut it down as usual), nullptr before that.
/// A preference store already open on the data folder's prefs.json stays open with what it
/// holds (a test may set preferences before the start); any other is closed first.
std::unique_ptr<engine::Engine> StartGame(const StartOptions& options, std::string* error);

}  // namespace kestrun

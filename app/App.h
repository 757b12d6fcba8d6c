#pragma once
// One start of the app: data folder, logging, preferences, engine, scenes, the frame loop.
#include <cstddef>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "engine/FileUtil.h"

namespace engine {
class Engine;
}

namespace app {

/// Everything of one app start that outlives the frame loop. Tests create sessions directly and
/// step frames; main() runs one through Run().
class AppSession {
  public:
    explicit AppSession(const Options& options);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    /// False when start-up failed (unknown scene, unusable data folder, a data folder in use by
    /// another game, a level that cannot be played, an unreadable --script, a --record or
    /// --screenshot that cannot be written); see error().
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    engine::Engine& engine() { return *engine_; }

    /// Runs the frame loop the options ask for; returns the process exit code.
    int Run();
    /// Runs n headless frames (tests).
    void Step(int n = 1);

    /// Held in the data folder while the session lives: a second game on the same folder is
    /// refused at start (the lock goes with the process, even when it is killed).
    static constexpr const char* kLockFileName = "kestrun.lock";

  private:
    engine::FolderLock lock_;  // first member: released after everything else has shut down
    Options options_;
    std::string error_;
    std::unique_ptr<engine::Engine> engine_;
};

/// main(): parses the command line and runs one session. Returns the exit code.
int Main(int argc, char** argv);

}  // namespace app

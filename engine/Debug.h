#pragma once
// Debug log: levels, an optional log file and listeners.
//
// Every line goes to stderr (at or above the chosen level), to the log file when one is open,
// and to every listener whatever the level, so a listener (an error reporter) can pick out
// errors even when the console is quiet. Listeners run on the thread that logged.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

/// Parses "debug", "info", "warning" or "error"; returns false on anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);
const char* LogLevelName(LogLevel level);

class Debug {
  public:
    using Listener = std::function<void(LogLevel, const std::string&)>;

    static void Log(const std::string& message);  // Info
    static void LogDebug(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static void Write(LogLevel level, const std::string& message);

    /// Lines below this level are not printed (listeners still hear them). Default Info.
    static void SetLevel(LogLevel level);
    static LogLevel GetLevel();
    /// Appends every printed line to this file as well; empty path closes it. Only a regular file
    /// (or a new one) is opened: a FIFO or a device in its place is refused without blocking.
    static bool SetLogFile(const std::string& path);
    /// A log file that would grow beyond this many bytes is moved to its previous-file name
    /// (PreviousLogPath) and started afresh. Default kDefaultMaxLogBytes.
    static void SetLogFileLimit(std::size_t maxBytes);
    static constexpr std::size_t kDefaultMaxLogBytes = 8u << 20;
    /// "dir/game.log" -> "dir/game.previous.log"; other names get ".previous" appended.
    static std::string PreviousLogPath(const std::string& path);

    /// Returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    /// Drops every listener and the log file; the level returns to Info.
    static void Reset();

  private:
    struct ListenerEntry {
        int id;
        Listener fn;
    };
    static std::mutex mutex_;
    static std::vector<ListenerEntry> listeners_;
    static int nextId_;
    static LogLevel level_;
    static std::FILE* file_;
    static std::string filePath_;
    static std::size_t fileBytes_;
    static std::size_t maxFileBytes_;

    static std::FILE* OpenLogFile(const std::string& path, bool truncate);
};

}  // namespace engine

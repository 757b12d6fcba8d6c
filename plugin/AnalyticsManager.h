#pragma once
// The one door for usage events: wraps the analytics vendor's SDK client.
//
// The hub creates the single facade at start-up; callers reach it as
// PluginManager::Instance()->analytics(). Events leave only release builds: in a development
// build every LogEvent returns at once. Each call runs its work as the first step of a hub
// routine (PluginManager::ActionRoutine), so it happens inside the call on the main thread, and
// a failure (a repeated parameter key, a fault in the SDK) ends that routine with an error line
// in the engine log instead of reaching the caller. LogEvent may be called from any thread: a
// call from another thread is handed to the main thread and sent early in the next frame.
//
// While the SDK is started, every error-level line of the engine log goes to the vendor as an
// error report: identifier "Uncaught Exception", the message, and as source the class that wrote
// the line when it names itself with a leading "ClassName: " (as "PlayerPrefs: ..." does),
// otherwise "AnalyticsManager", the object that reports it. The log does not carry the writer's
// class, so that is as much as can be known.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdk::analytics {
class AnalyticsClient;
}

namespace OrvoPlugin::Analytics {

class AnalyticsManager {
  public:
    /// Error identifier of the reports made from error log lines.
    static constexpr const char* kUncaughtExceptionId = "Uncaught Exception";

    /// Creates the SDK client on the app's data folder, with the collector from the settings.
    /// Unless a key is empty (then the SDK stays unstarted and no error hook is installed): most
    /// verbose SDK log level, start with the iOS and Android keys, install the error hook.
    AnalyticsManager();
    /// Removes the error hook and shuts the client down (last write to disk).
    ~AnalyticsManager();
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    /// The event without parameters.
    void LogEvent(const std::string& eventName);
    /// The event with parameters read in pairs (key, value, key, value, ...); a last element
    /// without a partner is left out of the map. A repeated key sends nothing.
    void LogEvent(const std::string& eventName, const std::vector<std::string>& parameters);
    /// The event with the SDK's timed-event flag.
    void LogEvent(const std::string& eventName, bool isTimed);
    /// A string literal would silently pick the bool form.
    void LogEvent(const std::string& eventName, const char* value) = delete;

    /// Writes every queued record to disk now (the app does it when quitting).
    void Flush();

    /// The source named in an error report made from this log line.
    static std::string ErrorSource(const std::string& message);

  private:
    // Runs action as a hub routine (see the top of this file).
    static void Dispatch(std::function<void()> action);

    std::shared_ptr<sdk::analytics::AnalyticsClient> client_;
    int logListener_ = 0;
};

}  // namespace OrvoPlugin::Analytics

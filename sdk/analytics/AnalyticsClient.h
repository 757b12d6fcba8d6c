#pragma once
// Client of the analytics vendor: records usage events and error reports and sends them to the
// vendor's collector.
//
// What happens to a record:
//  1. LogEvent / OnError take a mutex and append it to an in-memory queue (never disk or network).
//  2. The worker thread (or Flush) appends it to <data>/analytics/events.jsonl, the local log, and,
//     when a collector is configured, to <data>/analytics/outbox.jsonl.
//  3. Once the client is started with a valid key for its platform, the worker posts the outbox in
//     batches and removes a batch only after the collector answered 2xx. Failures are retried with
//     a doubling back-off; the outbox survives restarts, so nothing is lost while offline.
//
// Records logged before Start are written at once like any other and uploaded after a successful
// Start; a client never started (or started with a bad key) still keeps them on disk, and a later
// run that starts properly sends them.
//
// The client never logs a key (only a masked form such as "AB…YZ") and never writes to the engine
// log at error level, so a hook that forwards error lines into OnError cannot feed on itself.
// Thread-safe; one client per data folder at a time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sdk::analytics {

class AnalyticsOutbox;
class AnalyticsUploader;

/// How much the client tells the engine log about itself. Verbose and Debug lines go out as engine
/// debug lines, Info as info, Warning as warnings; Silent says nothing.
enum class LogLevel { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Silent = 4 };

class AnalyticsClient {
  public:
    struct Options {
        /// The app's persistent data folder; files go to its "analytics" subfolder. Empty: nothing
        /// is kept on disk (a warning says so) and the outbox lives in memory only.
        std::string dataFolder;
        /// "http://..." or "https://..."; empty means no upload. Anything else is ignored with a warning.
        std::string collectorUrl;
        /// A PEM file of authorities the collector's certificate may come from besides the system's.
        std::string extraAuthorityFile;
        /// Most records in one POST.
        size_t batchSize = 50;
        /// How long a record may wait in memory before the worker writes it.
        std::chrono::milliseconds flushInterval{2000};
        /// Bound of each queue (memory, unwritten log lines, outbox); the oldest go first, with a warning.
        size_t maxQueuedEvents = 10000;
        /// The local event log is moved to "events.previous.jsonl" (replacing the one there) before
        /// it would grow beyond this many bytes.
        std::uintmax_t maxLogBytes = 4u << 20;
        /// "android", "ios" or "desktop": picks the key sent to the collector ("desktop" stands in
        /// for the Android app and uses the Android key).
        std::string platform = DefaultPlatform();
        /// Back-off after a failed upload: first wait, doubled per failure up to the cap.
        std::chrono::milliseconds retryInitial{2000};
        std::chrono::milliseconds retryMax{60000};
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds requestTimeout{10000};
    };

    explicit AnalyticsClient(Options options);
    /// Shuts down (final write to disk).
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void SetLogLevel(LogLevel level);
    LogLevel GetLogLevel() const;

    /// Checks both keys (each 20 upper-case letters or digits) and starts uploading with the key of
    /// this platform. A bad key is reported with a warning; if it is the platform's key the client
    /// stays unstarted (Start may be called again). Returns whether the client is started.
    bool Start(const std::string& iosKey, const std::string& androidKey);
    bool IsStarted() const;

    /// An event name must not be empty (such calls are dropped with a warning).
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, std::map<std::string, std::string> params);
    void LogEvent(const std::string& name, bool timed);
    /// A string literal would silently pick the bool form.
    void LogEvent(const std::string& name, const char* value) = delete;
    void OnError(const std::string& errorId, const std::string& message, const std::string& source);

    /// Writes everything queued to disk now, on the caller's thread, and asks the worker for an
    /// upload attempt now even inside a back-off wait. Never waits for the network.
    void Flush();
    /// Stops the worker after a last write to disk; unsent records stay in the outbox for the next
    /// run. Cuts an upload in flight short. Idempotent; later records are dropped with a warning.
    void Shutdown();

    /// Records in the outbox still waiting for the collector's 2xx.
    size_t PendingUploads() const;

    static bool IsValidKey(std::string_view key);
    /// "AB…YZ" for a key of 8 characters or more, "…" for anything shorter.
    static std::string MaskKey(std::string_view key);
    static std::string DefaultPlatform();

  private:
    struct Record {
        bool isError = false;
        std::string name;  // event name or error identifier
        std::map<std::string, std::string> params;
        bool timed = false;
        std::string message;
        std::string source;
        std::chrono::system_clock::time_point time;
    };
    struct Note {
        LogLevel level;
        std::string text;
    };
    using Clock = std::chrono::steady_clock;

    void Enqueue(Record record);
    void Run();
    void WriteOut(std::vector<Note>& notes);
    void UploadDue(std::vector<Note>& notes);
    void Say(LogLevel level, const std::string& text) const;
    void Say(const std::vector<Note>& notes) const;
    static std::string ToJsonLine(const Record& record);

    // Fixed at construction.
    Options options_;
    std::filesystem::path logFile_;
    bool uploadEnabled_ = false;
    std::atomic<int> logLevel_{static_cast<int>(LogLevel::Warning)};

    // Queue and lifecycle, under mutex_. Lock order: fileMutex_ before mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Record> pending_;
    bool overflowWarned_ = false;
    bool flushRequested_ = false;
    bool started_ = false;
    std::atomic<bool> shutDown_{false};  // also peeked without the lock, only to word a warning
    bool lateWarned_ = false;
    std::string key_;
    std::atomic<bool> stop_{false};

    // Disk state, under fileMutex_ (taken by the worker and by Flush).
    std::mutex fileMutex_;
    std::deque<std::string> logBacklog_;  // lines the local log could not take yet
    bool logFailing_ = false;
    bool outboxFailing_ = false;
    bool outboxFullWarned_ = false;
    std::unique_ptr<AnalyticsOutbox> outbox_;
    std::atomic<size_t> outboxCount_{0};

    // Worker only.
    std::unique_ptr<AnalyticsUploader> uploader_;
    Clock::time_point nextAttempt_{};
    std::chrono::milliseconds backoff_{0};
    bool uploadFailing_ = false;

    std::mutex lifecycleMutex_;
    std::thread worker_;
};

}  // namespace sdk::analytics

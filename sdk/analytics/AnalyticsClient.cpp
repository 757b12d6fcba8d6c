/*
 * Takes in events and error reports from any thread, writes them as JSON lines to a local log and,
 * when a collector address is accepted, sends them in batches. Enqueue puts a record in pending_,
 * WriteOut moves it to the log and the outbox, and UploadDue posts from the outbox and removes
 * what was accepted. One worker thread runs this loop, though Flush also calls WriteOut on its
 * caller's thread. mutex_ guards the queue and the start and flush flags, fileMutex_ the log
 * backlog and the outbox, lifecycleMutex_ the worker's end. Nested locks follow the order
 * lifecycleMutex_, fileMutex_, mutex_.
 */
#include "sdk/analytics/AnalyticsClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "sdk/analytics/AnalyticsOutbox.h"
#include "sdk/analytics/AnalyticsUploader.h"
#include "sdk/analytics/LineFile.h"

namespace sdk::analytics {

namespace {

constexpr size_t kKeyLength = 20;

// "2024-05-01T12:34:56.789Z"
std::string IsoUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    int millis = static_cast<int>(ms % 1000);
    // Division rounds towards zero, so a time before 1970 leaves a negative remainder. For -1 ms,
    // 0 s and -1 ms become -1 s and 999 ms, which prints as 1969-12-31T23:59:59.999Z.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[96];  // room for any int the compiler can imagine in the fields
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

std::string Lower(std::string text) {
    // The cast to unsigned char is required: std::tolower is undefined for the negative values a
    // plain char can hold.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Plural(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

// Unusable options are replaced, not rejected, so construction goes on with usable sizes and
// times. Messages are gathered in notes and logged together near the end, before the worker
// starts.
AnalyticsClient::AnalyticsClient(Options options) : options_(std::move(options)) {
    const Options defaults;
    std::vector<Note> notes;
    if (options_.batchSize == 0) {
        notes.push_back({LogLevel::Warning, "Analytics: batch size 0 is not usable, using " +
                                                std::to_string(defaults.batchSize)});
        options_.batchSize = defaults.batchSize;
    }
    if (options_.maxQueuedEvents == 0) {
        notes.push_back({LogLevel::Warning, "Analytics: a queue bound of 0 is not usable, using " +
                                                std::to_string(defaults.maxQueuedEvents)});
        options_.maxQueuedEvents = defaults.maxQueuedEvents;
    }
    if (options_.flushInterval.count() <= 0) options_.flushInterval = defaults.flushInterval;
    if (options_.retryInitial.count() <= 0) options_.retryInitial = defaults.retryInitial;
    // Must follow the repair of retryInitial. A maximum below the first delay is raised to it, so
    // the backoff can never shrink after a failure.
    if (options_.retryMax < options_.retryInitial) options_.retryMax = options_.retryInitial;
    if (options_.connectTimeout.count() <= 0) options_.connectTimeout = defaults.connectTimeout;
    if (options_.requestTimeout.count() <= 0) options_.requestTimeout = defaults.requestTimeout;

    // Lower-casing first lets "Android" or "iOS" match the names compared here and later in Start.
    options_.platform = Lower(options_.platform);
    if (options_.platform != "android" && options_.platform != "ios" && options_.platform != "desktop") {
        notes.push_back({LogLevel::Warning,
                         "Analytics: unknown platform \"" + options_.platform + "\", using \"desktop\""});
        options_.platform = "desktop";
    }

    std::filesystem::path folder;
    if (options_.dataFolder.empty()) {
        notes.push_back({LogLevel::Warning, "Analytics: no data folder given, events are not kept on disk"});
    } else {
        folder = std::filesystem::path(options_.dataFolder) / "analytics";
        logFile_ = folder / "events.jsonl";
        // The log exists from the start, so a run that reports nothing still leaves a (valid,
        // empty) file where readers look for it.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // Non-blocking: a FIFO put in its place fails here instead of hanging the start.
        const int touch =
            ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
        if (touch >= 0) ::close(touch);
        if (touch < 0)
            notes.push_back(
                {LogLevel::Warning, "Analytics: cannot create the event log in " + folder.string()});
    }

    if (!options_.collectorUrl.empty()) {
        if (AnalyticsUploader::IsAcceptedUrl(options_.collectorUrl)) {
            uploadEnabled_ = true;
        } else {
            // The address itself may carry credentials, so only its start is shown.
            std::string scheme = options_.collectorUrl.substr(0, options_.collectorUrl.find(':'));
            // Without a colon, substr returns the whole address, so the cut to ten bytes is what
            // keeps the rest of it out of the log.
            if (scheme.size() > 10) scheme = scheme.substr(0, 10) + "…";
            notes.push_back({LogLevel::Warning,
                             "Analytics: collector address ignored, only http and https are "
                             "accepted (got \"" +
                                 scheme + ":…\")"});
        }
    }

    // Without an accepted address there is no outbox at all; records then go only to the local
    // log, and WriteOut skips its outbox part.
    if (uploadEnabled_) {
        AnalyticsUploader::GlobalInit();
        outbox_ = std::make_unique<AnalyticsOutbox>(folder.empty() ? folder : folder / "outbox.jsonl",
                                                    options_.maxQueuedEvents);
        // Loaded before the worker runs so no new record can land ahead of an older run's.
        auto report = outbox_->Load();
        outboxCount_ = outbox_->Size();
        if (report.loaded > 0) {
            notes.push_back({LogLevel::Info, "Analytics: " + Plural(report.loaded, "unsent record") +
                                                 " found from an earlier run"});
        }
        if (report.unreadable > 0) {
            notes.push_back(
                {LogLevel::Warning,
                 "Analytics: skipped " + Plural(report.unreadable, "unreadable line") + " in the outbox"});
        }
        if (report.dropped > 0) {
            notes.push_back({LogLevel::Warning, "Analytics: outbox over its bound of " +
                                                    std::to_string(options_.maxQueuedEvents) +
                                                    ", dropped the " +
                                                    Plural(report.dropped, "oldest record")});
        }
        backoff_ = options_.retryInitial;
    }
    Say(notes);
    // The thread comes last because Run uses the options, the outbox and the backoff as soon as it
    // starts.
    worker_ = std::thread([this] { Run(); });
}

// Joining here is essential: destroying a std::thread that is still joinable ends the program.
AnalyticsClient::~AnalyticsClient() {
    Shutdown();
}

void AnalyticsClient::SetLogLevel(LogLevel level) {
    logLevel_ = static_cast<int>(level);
}

LogLevel AnalyticsClient::GetLogLevel() const {
    return static_cast<LogLevel>(logLevel_.load());
}

bool AnalyticsClient::IsValidKey(std::string_view key) {
    return key.size() == kKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// Keeps the first and last two characters, so a 20-character key shows only four. Below eight
// characters nothing is shown, as four would give away half or more of it.
std::string AnalyticsClient::MaskKey(std::string_view key) {
    if (key.size() < 8) return "…";
    return std::string(key.substr(0, 2)) + "…" + std::string(key.substr(key.size() - 2));
}

std::string AnalyticsClient::DefaultPlatform() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__)
    return "ios";
#else
    return "desktop";
#endif
}

// Returns true if the client is started, including by an earlier call, whose key then stays in
// use. Failure is not final: recording goes on, and a later call with a valid key can still start
// the uploads.
bool AnalyticsClient::Start(const std::string& iosKey, const std::string& androidKey) {
    std::vector<Note> notes;
    bool started = false;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) {
            notes.push_back({LogLevel::Warning, "Analytics: Start after Shutdown is ignored"});
        } else if (started_) {
            notes.push_back({LogLevel::Warning, "Analytics: already started, Start ignored"});
            started = true;
        } else {
            auto check = [&notes](const std::string& key, const char* which) {
                if (IsValidKey(key)) return true;
                std::string why = key.empty() ? "is empty"
                                              : "(" + MaskKey(key) + ", " + Plural(key.size(), "character") +
                                                    ") is not 20 upper-case letters or digits";
                notes.push_back({LogLevel::Warning, std::string("Analytics: the ") + which + " key " + why});
                return false;
            };
            // Both keys are checked before one is chosen, so a bad key for the other platform is
            // reported too. Only the one in use decides: on Android, an empty iOS key gives a
            // warning and the client still starts. "desktop" uses the Android key.
            bool iosOk = check(iosKey, "iOS");
            bool androidOk = check(androidKey, "Android");
            bool useIos = options_.platform == "ios";
            const std::string& key = useIos ? iosKey : androidKey;
            if (useIos ? iosOk : androidOk) {
                started_ = started = true;
                key_ = key;
                // Makes the worker try an upload now, so records left from an earlier run need not
                // wait for the next tick.
                flushRequested_ = true;
                notes.push_back({LogLevel::Info,
                                 "Analytics: started on " + options_.platform + " with key " + MaskKey(key) +
                                     (uploadEnabled_ ? "" : " (no collector, recording only)")});
            } else {
                notes.push_back({LogLevel::Warning, "Analytics: not started, no valid key for " +
                                                        options_.platform +
                                                        "; events are recorded but not sent"});
            }
        }
    }
    // The worker is woken and the notes are logged after mutex_ is released, so neither holds up
    // threads that are adding records.
    if (started) wake_.notify_one();
    Say(notes);
    return started;
}

bool AnalyticsClient::IsStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

void AnalyticsClient::LogEvent(const std::string& name) {
    // The map type is spelled out because a bare {} would also fit the overload that takes a bool.
    LogEvent(name, std::map<std::string, std::string>{});
}

void AnalyticsClient::LogEvent(const std::string& name, std::map<std::string, std::string> params) {
    if (name.empty()) {
        Say(LogLevel::Warning, "Analytics: an event without a name is dropped");
        return;
    }
    Record r;
    r.name = name;
    r.params = std::move(params);
    // Time is taken at the call, not at the write, so a record that waits in the queue keeps the
    // moment it was reported.
    r.time = std::chrono::system_clock::now();
    Enqueue(std::move(r));
}

void AnalyticsClient::LogEvent(const std::string& name, bool timed) {
    if (name.empty()) {
        Say(LogLevel::Warning, "Analytics: an event without a name is dropped");
        return;
    }
    Record r;
    r.name = name;
    r.timed = timed;
    r.time = std::chrono::system_clock::now();
    Enqueue(std::move(r));
}

// Unlike events, an error report with an empty id is accepted.
void AnalyticsClient::OnError(const std::string& errorId, const std::string& message,
                              const std::string& source) {
    Record r;
    r.isError = true;
    r.name = errorId;
    r.message = message;
    r.source = source;
    r.time = std::chrono::system_clock::now();
    Enqueue(std::move(r));
}

// Only touches memory under a short lock; disk and network work is left to the worker. After
// shutdown the record is dropped, with a single warning for the client's whole life.
void AnalyticsClient::Enqueue(Record record) {
    bool late = false, overflow = false, wake = false;
    bool verbose = logLevel_.load() <= static_cast<int>(LogLevel::Verbose);
    std::string what;
    // The description is built before the lock because the record is moved into the queue below,
    // after which its name can no longer be relied on.
    if (verbose || shutDown_.load())
        what = (record.isError ? "error report '" : "event '") + record.name + "'";
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) {
            late = !lateWarned_;
            lateWarned_ = true;
        } else {
            pending_.push_back(std::move(record));
            // The newest records win: with a bound of 3 and 1, 2, 3 waiting, adding 4 leaves 2, 3,
            // 4. The warning comes once until WriteOut next empties the queue.
            if (pending_.size() > options_.maxQueuedEvents) {
                pending_.pop_front();
                overflow = !overflowWarned_;
                overflowWarned_ = true;
            }
            // Equality, not >=, gives one wake-up as the queue reaches a batch: with a size of 10
            // the tenth record notifies and the eleventh does not. No wake-up is lost, since the
            // worker's own condition uses >=.
            wake = pending_.size() == options_.batchSize;
        }
    }
    if (wake) wake_.notify_one();
    if (late) {
        Say(LogLevel::Warning, "Analytics: client is shut down, " + what + " and later records are dropped");
        return;
    }
    if (overflow) {
        Say(LogLevel::Warning, "Analytics: more than " + std::to_string(options_.maxQueuedEvents) +
                                   " records waiting to be written, dropping the oldest");
    }
    if (verbose) Say(LogLevel::Verbose, "Analytics: " + what + " queued");
}

// Runs the write on the calling thread, so the records queued so far have been through WriteOut
// when it returns. The upload is only requested and happens later on the worker.
void AnalyticsClient::Flush() {
    std::vector<Note> notes;
    {
        std::lock_guard lock(lifecycleMutex_);
        if (!worker_.joinable()) return;  // already shut down, which wrote everything
        WriteOut(notes);
        {
            std::lock_guard queueLock(mutex_);
            flushRequested_ = true;
        }
        wake_.notify_one();
    }
    Say(notes);
}

// Holding lifecycleMutex_ across the join makes a second caller wait until the last write is done.
// The worker never takes that mutex, so the join cannot deadlock on it. Calls after the first find
// no joinable thread and return.
void AnalyticsClient::Shutdown() {
    std::lock_guard lock(lifecycleMutex_);
    if (!worker_.joinable()) return;
    {
        // Both flags change under the queue's lock, so once the worker sees stop_ there no further
        // record can enter pending_. Its final WriteOut therefore collects everything that was
        // accepted.
        std::lock_guard queueLock(mutex_);
        shutDown_ = true;
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

// Reads a copy of the outbox size, so the caller does not wait for fileMutex_, which is held
// during disk work.
size_t AnalyticsClient::PendingUploads() const {
    return outboxCount_.load();
}

std::string AnalyticsClient::ToJsonLine(const Record& r) {
    nlohmann::ordered_json j;
    if (r.isError) {
        j["error"] = r.name;
        j["message"] = r.message;
        j["source"] = r.source;
    } else {
        j["event"] = r.name;
        // Set up front so that an event without parameters still has "params":{} in its line.
        j["params"] = nlohmann::ordered_json::object();
        for (const auto& [k, v] : r.params) j["params"][k] = v;
        j["timed"] = r.timed;
    }
    j["time"] = IsoUtc(r.time);
    // Text that is not UTF-8 gets replacement characters instead of aborting the write.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Takes the whole queue, then passes each record to the log and to the outbox independently; a
// failure of one does not hold back the other.
void AnalyticsClient::WriteOut(std::vector<Note>& notes) {
    // Held from before the swap until the end, so when Flush and the worker meet, the first to
    // take records also writes them first and the order is kept. mutex_ is held just for the swap,
    // so adding records does not wait for the disk.
    std::lock_guard fileLock(fileMutex_);
    std::deque<Record> records;
    {
        std::lock_guard lock(mutex_);
        records.swap(pending_);
        overflowWarned_ = false;
    }
    // An empty queue is not enough to stop here: lines kept after a failed write, or an outbox
    // that is out of step with its file, still need another try.
    if (records.empty() && logBacklog_.empty() && (!outbox_ || outbox_->InSync())) return;

    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const auto& r : records) lines.push_back(ToJsonLine(r));

    if (!logFile_.empty()) {
        for (const auto& l : lines) logBacklog_.push_back(l);
        size_t dropped = 0;
        // The backlog includes the new lines and follows the same bound as the queue, so a log
        // that stays unwritable cannot use up memory without limit.
        while (logBacklog_.size() > options_.maxQueuedEvents) {
            logBacklog_.pop_front();
            ++dropped;
        }
        if (dropped > 0) {
            notes.push_back({LogLevel::Warning, "Analytics: local log still not writable, dropped the " +
                                                    Plural(dropped, "oldest line")});
        }
        std::string text;
        for (const auto& l : logBacklog_) text += l + '\n';
        std::string error;
        // The backlog is cleared only on success. logFailing_ limits the messages to one when
        // writing starts to fail and one when it works again.
        if (LineFile::Append(logFile_, text, error, options_.maxLogBytes)) {
            if (logFailing_) notes.push_back({LogLevel::Info, "Analytics: local log writable again"});
            logFailing_ = false;
            logBacklog_.clear();
        } else if (!logFailing_) {
            logFailing_ = true;
            notes.push_back({LogLevel::Warning, "Analytics: cannot write the local log (" + error +
                                                    "), keeping records in memory"});
        }
    }

    if (outbox_) {
        size_t dropped = outbox_->Add(lines);
        // With nothing new to add, this gives an earlier failed outbox write another chance.
        if (lines.empty()) outbox_->Persist();
        outboxCount_ = outbox_->Size();
        if (dropped > 0) {
            // The first loss is a warning and later ones are debug messages, until a successful
            // upload makes room and resets the flag.
            notes.push_back({outboxFullWarned_ ? LogLevel::Debug : LogLevel::Warning,
                             "Analytics: outbox holds its bound of " +
                                 std::to_string(options_.maxQueuedEvents) + " records, dropped the " +
                                 Plural(dropped, "oldest record")});
            outboxFullWarned_ = true;
        }
        if (!outbox_->InSync() && !outboxFailing_) {
            outboxFailing_ = true;
            notes.push_back({LogLevel::Warning, "Analytics: cannot write the outbox (" +
                                                    outbox_->LastError() + "), keeping it in memory"});
        } else if (outbox_->InSync()) {
            outboxFailing_ = false;
        }
    }
    if (!lines.empty())
        notes.push_back({LogLevel::Verbose, "Analytics: wrote " + Plural(lines.size(), "record")});
}

// Runs on the worker only, which is why the uploader, backoff_, nextAttempt_ and uploadFailing_
// need no lock. Sends batch after batch until the outbox is empty, a post fails or the client
// stops; 25 records with a batch size of 10 go out as 10, 10 and 5.
void AnalyticsClient::UploadDue(std::vector<Note>& notes) {
    if (!uploader_) {
        uploader_ = std::make_unique<AnalyticsUploader>(options_.collectorUrl, options_.connectTimeout,
                                                        options_.requestTimeout, options_.extraAuthorityFile);
    }
    std::string key;
    {
        std::lock_guard lock(mutex_);
        key = key_;
    }
    const std::string keyJson =
        nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    while (!stop_) {
        AnalyticsOutbox::Batch batch;
        {
            std::lock_guard fileLock(fileMutex_);
            // The batch is only looked at here and stays in the outbox until the post succeeds, so
            // a failed or cancelled upload leaves its records for a later try.
            batch = outbox_->Peek(options_.batchSize);
        }
        if (batch.lines.empty()) return;
        // The body is joined by hand because the stored lines are already JSON; parsing them again
        // would gain nothing. Two records give {"key":"...","events":[{...},{...}]}.
        std::string body = "{\"key\":" + keyJson + ",\"events\":[";
        for (size_t i = 0; i < batch.lines.size(); ++i) {
            if (i) body += ',';
            body += batch.lines[i];
        }
        body += "]}";

        // fileMutex_ is not held during the post, so Flush can write while a slow request runs.
        // stop_ is passed along so that Shutdown can cut the request short.
        auto result = uploader_->Post(body, stop_);
        if (result.cancelled) return;
        if (!result.ok) {
            // The current delay is used first and doubled afterwards, up to the maximum. Starting
            // at 1000 ms with a limit of 5000, the waits are 1000, 2000, 4000, 5000 and then 5000
            // again.
            nextAttempt_ = Clock::now() + backoff_;
            std::string text = "Analytics: upload of " + Plural(batch.lines.size(), "record") + " failed (" +
                               result.error + "), retrying in " + std::to_string(backoff_.count()) + " ms";
            notes.push_back({uploadFailing_ ? LogLevel::Debug : LogLevel::Warning, text});
            uploadFailing_ = true;
            backoff_ = std::min(backoff_ * 2, options_.retryMax);
            return;
        }
        {
            std::lock_guard fileLock(fileMutex_);
            // Removal goes by the batch itself, not by a count from the front, as a WriteOut
            // during the post may have changed the outbox.
            outbox_->Remove(batch);
            outboxCount_ = outbox_->Size();
            outboxFullWarned_ = false;
        }
        if (uploadFailing_) notes.push_back({LogLevel::Info, "Analytics: collector reachable again"});
        uploadFailing_ = false;
        backoff_ = options_.retryInitial;
        nextAttempt_ = Clock::now();
        notes.push_back({LogLevel::Verbose, "Analytics: sent " + Plural(batch.lines.size(), "record")});
    }
}

// The worker's loop: wait, write, perhaps upload, log. The final pass after a stop still writes
// but does not upload; what is unsent stays in the outbox.
void AnalyticsClient::Run() {
    auto nextTick = Clock::now() + options_.flushInterval;
    for (;;) {
        bool stopping = false, forced = false, started = false;
        {
            std::unique_lock lock(mutex_);
            auto deadline = nextTick;
            // A retry time counts only when there is something to send and a key to send it with.
            // Otherwise a nextAttempt_ in the past would make the wait return at once, again and
            // again.
            if (uploadEnabled_ && started_ && outboxCount_.load() > 0)
                deadline = std::min(deadline, nextAttempt_);
            wake_.wait_until(lock, deadline, [&] {
                return stop_.load() || flushRequested_ || pending_.size() >= options_.batchSize;
            });
            stopping = stop_;
            forced = flushRequested_;
            // Cleared under the same lock that read it, so a flush requested from here on triggers
            // another pass.
            flushRequested_ = false;
            started = started_;
        }
        std::vector<Note> notes;
        WriteOut(notes);
        if (!stopping) {
            auto now = Clock::now();
            // The tick moves only once it has been reached, so early wake-ups from full batches or
            // flushes do not push the regular write back.
            if (now >= nextTick) nextTick = now + options_.flushInterval;
            // A requested flush, or the one made by Start, ignores the backoff; other passes wait
            // until nextAttempt_.
            if (uploadEnabled_ && started && (forced || now >= nextAttempt_)) UploadDue(notes);
        }
        Say(notes);
        if (stopping) break;
    }
    size_t lost = 0;
    {
        std::lock_guard fileLock(fileMutex_);
        // What is left after the last WriteOut existed only in memory for the log, so this is the
        // final chance to report it.
        lost = logBacklog_.size();
    }
    if (lost > 0) {
        Say(LogLevel::Warning,
            "Analytics: " + Plural(lost, "record") + " could not be written to the local log");
    }
}

void AnalyticsClient::Say(LogLevel level, const std::string& text) const {
    // Levels are compared as numbers, with lower ones being more detailed; a message marked Silent
    // is dropped whatever the setting.
    if (level == LogLevel::Silent || static_cast<int>(level) < logLevel_.load()) return;
    switch (level) {
        case LogLevel::Verbose:
        case LogLevel::Debug:
            engine::Debug::LogDebug(text);
            break;
        case LogLevel::Info:
            engine::Debug::Log(text);
            break;
        default:
            engine::Debug::LogWarning(text);
            break;
    }
}

void AnalyticsClient::Say(const std::vector<Note>& notes) const {
    for (const auto& n : notes) Say(n.level, n.text);
}

}  // namespace sdk::analytics

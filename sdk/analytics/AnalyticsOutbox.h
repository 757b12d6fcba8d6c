#pragma once
// The events still waiting for the collector, kept in memory and mirrored on disk.
//
// outbox.jsonl holds one event record a line, oldest first, and survives restarts. New records are
// appended; anything that removes lines (a batch accepted by the collector, the oldest dropped at the
// bound) rewrites the file durably. Each entry has a sequence number so a batch that was in flight
// while newer records arrived or old ones were dropped removes exactly its own entries.
//
// Not thread-safe: the client guards it with its file mutex.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace sdk::analytics {

class AnalyticsOutbox {
  public:
    /// A stored record nested deeper than this is unreadable (records are flat: event, params).
    static constexpr int kMaxRecordDepth = 8;

    struct LoadReport {
        size_t loaded = 0;
        size_t unreadable = 0;  ///< lines that were not a JSON object, left out
        size_t dropped = 0;     ///< oldest lines beyond the bound, left out
    };
    struct Batch {
        uint64_t firstSeq = 0;
        std::vector<std::string> lines;
    };

    /// An empty `file` keeps the outbox in memory only. `capacity` is at least 1.
    AnalyticsOutbox(std::filesystem::path file, size_t capacity);

    /// Reads what an earlier run left; replaces whatever is in memory.
    LoadReport Load();
    /// Appends complete JSON lines (without '\n'); returns how many of the oldest were dropped.
    size_t Add(const std::vector<std::string>& lines);
    /// Up to `max` of the oldest entries.
    Batch Peek(size_t max) const;
    /// Removes the entries of `batch` that are still here (the collector took them).
    void Remove(const Batch& batch);
    /// Retries a disk write that failed before; true when the file matches memory.
    bool Persist();

    size_t Size() const { return entries_.size(); }
    /// False while the file is behind memory because a write failed; `LastError` says why.
    bool InSync() const { return !dirty_; }
    const std::string& LastError() const { return lastError_; }

  private:
    bool Rewrite();

    std::filesystem::path file_;
    size_t capacity_;
    std::deque<std::string> entries_;
    uint64_t frontSeq_ = 0;
    bool dirty_ = false;
    std::string lastError_;
};

}  // namespace sdk::analytics

/*
 * Keeps queued lines in a deque and mirrors them in a file. Load, Add and Remove change memory
 * first and the file second, so a failed write loses nothing in memory: it sets dirty_, and a
 * later Rewrite brings the file level again. frontSeq_ numbers the front entry and lets Remove
 * recognise a Peek batch after other entries were dropped.
 */
#include "sdk/analytics/AnalyticsOutbox.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/JsonLimits.h"
#include "sdk/analytics/LineFile.h"

namespace sdk::analytics {

AnalyticsOutbox::AnalyticsOutbox(std::filesystem::path file, size_t capacity)
    : file_(std::move(file)), capacity_(std::max<size_t>(capacity, 1)) {}

AnalyticsOutbox::LoadReport AnalyticsOutbox::Load() {
    LoadReport report;
    entries_.clear();
    dirty_ = false;
    if (file_.empty()) return report;
    for (auto& line : LineFile::ReadLines(file_)) {
        if (line.empty()) continue;
        // A line torn by a power cut or edited by hand is skipped, never sent half-formed.
        nlohmann::json parsed;
        std::string why;
        if (!engine::ParseJsonBounded(line, parsed, why, kMaxRecordDepth) || !parsed.is_object()) {
            ++report.unreadable;
            continue;
        }
        entries_.push_back(std::move(line));
    }
    while (entries_.size() > capacity_) {
        entries_.pop_front();
        ++report.dropped;
    }
    report.loaded = entries_.size();
    // Without this rewrite the skipped lines would stay in the file and be counted again by the
    // next Load.
    if (report.unreadable > 0 || report.dropped > 0) Rewrite();
    return report;
}

size_t AnalyticsOutbox::Add(const std::vector<std::string>& lines) {
    if (lines.empty()) return 0;
    for (const auto& l : lines) entries_.push_back(l);
    size_t dropped = 0;
    while (entries_.size() > capacity_) {
        entries_.pop_front();
        ++frontSeq_;
        ++dropped;
    }
    if (file_.empty()) return dropped;
    // An append can neither take out dropped lines nor fill the gap an earlier failed write left,
    // so both cases write out all entries.
    if (dropped > 0 || dirty_) {
        Rewrite();
    } else {
        std::string text;
        for (const auto& l : lines) text += l + '\n';
        if (LineFile::Append(file_, text, lastError_)) {
            lastError_.clear();
        } else {
            dirty_ = true;
        }
    }
    return dropped;
}

AnalyticsOutbox::Batch AnalyticsOutbox::Peek(size_t max) const {
    Batch batch;
    batch.firstSeq = frontSeq_;
    size_t n = std::min(max, entries_.size());
    batch.lines.assign(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n));
    return batch;
}

void AnalyticsOutbox::Remove(const Batch& batch) {
    // A batch with firstSeq 10 and 3 lines ends at 13; if two of its entries were dropped
    // meanwhile, frontSeq_ is 12 and only one is removed here.
    uint64_t end = batch.firstSeq + batch.lines.size();
    size_t removed = 0;
    while (frontSeq_ < end && !entries_.empty()) {
        entries_.pop_front();
        ++frontSeq_;
        ++removed;
    }
    if (removed > 0 && !file_.empty()) Rewrite();
}

bool AnalyticsOutbox::Persist() {
    if (dirty_ && !file_.empty()) Rewrite();
    return !dirty_;
}

bool AnalyticsOutbox::Rewrite() {
    std::string text;
    for (const auto& l : entries_) text += l + '\n';
    dirty_ = !LineFile::Replace(file_, text, lastError_);
    if (!dirty_) lastError_.clear();
    return !dirty_;
}

}  // namespace sdk::analytics

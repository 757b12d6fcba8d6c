#pragma once
// Whole-line file writes for the analytics stores.
//
// Both stores are JSON Lines files that another run (or a person) reads back, so a line must never
// be left half written: appends go out in one write() of complete lines and are cut back to the old
// length if the disk fills part way; replacements go through a temporary file, fsync and rename.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sdk::analytics {

class LineFile {
  public:
    /// Appends `text` (complete lines, each ending in '\n'), creating the folders as needed.
    /// On failure the file keeps its old content and `error` says why. With `rotateAt` > 0, a file
    /// that would grow beyond that many bytes is first moved to PreviousPath (replacing the one
    /// there) and the lines start a new file.
    static bool Append(const std::filesystem::path& file, const std::string& text, std::string& error,
                       std::uintmax_t rotateAt = 0);
    /// "events.jsonl" -> "events.previous.jsonl".
    static std::filesystem::path PreviousPath(const std::filesystem::path& file);
    /// Replaces the file's content durably: a crash at any instant leaves the old or the new file.
    /// Empty `text` removes the file.
    static bool Replace(const std::filesystem::path& file, const std::string& text, std::string& error);
    /// Every line without its '\n'; a missing file, or anything but a regular file, reads as no
    /// lines. Of a file longer than `maxBytes` only the lines within its last `maxBytes` are read.
    static std::vector<std::string> ReadLines(const std::filesystem::path& file,
                                              std::uintmax_t maxBytes = kMaxReadBytes);
    static constexpr std::uintmax_t kMaxReadBytes = 16u << 20;
};

}  // namespace sdk::analytics

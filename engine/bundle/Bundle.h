#pragma once
// Bundles: a zip archive holding a manifest ("manifest.json") and the files it lists.
//
//   {"name": "pack1", "kind": "assets" | "scenes",
//    "entries": [{"name": "Ball", "type": "sprite", "path": "sprites/ball.png"}, ...]}
//
// Entry types: "sprite" (a PNG picture), "audio" (a WAV clip), "text" (any text) and "level" (one
// level record in the level file's format: a JSON object). A bundle of scenes lists its scenes as
// "level" entries; the first is the one a bundle opens on.
//
// Reading is all or nothing: the whole archive is read and checked at load, and anything wrong
// makes it no bundle (with the reason), never a bundle with holes. Refused are archives libzip
// cannot open or whose data fails its checks (a damaged archive), archive names that are empty,
// absolute, hold "\" or ":", or have an empty, "." or ".." part, names given twice, more entries
// than BundleLimits::maxEntries, more uncompressed bytes than maxTotalBytes or maxEntryBytes
// (counted as the bytes are read, so an archive that understates its sizes is caught too), a
// manifest that does not parse or lacks a member, and an entry whose file is missing or whose
// bytes are not of its type.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct BundleLimits {
    std::size_t maxEntries = 4096;
    std::uint64_t maxTotalBytes = 64ull * 1024 * 1024;
    std::uint64_t maxEntryBytes = 32ull * 1024 * 1024;
};

struct BundleEntry {
    std::string name;
    std::string type;  // "sprite", "audio", "text" or "level"
    std::string path;  // inside the archive
};

class Bundle {
  public:
    enum class Kind { Assets, Scenes };

    /// The bundle in the file, or nullptr with the reason in *why.
    static std::shared_ptr<const Bundle> LoadFromFile(const std::string& path, std::string* why = nullptr,
                                                      const BundleLimits& limits = {});
    /// The bundle in memory, or nullptr with the reason in *why.
    static std::shared_ptr<const Bundle> LoadFromMemory(const std::string& bytes, std::string* why = nullptr,
                                                        const BundleLimits& limits = {});

    /// True for a name that stays inside the archive: not empty, not absolute, no "\" or ":",
    /// and no empty, "." or ".." part.
    static bool IsSafeEntryName(const std::string& name);
    /// The entry types a manifest may use.
    static bool IsKnownType(const std::string& type);

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }
    bool isStreamedSceneAssetBundle() const { return kind_ == Kind::Scenes; }
    const std::vector<BundleEntry>& entries() const { return entries_; }
    /// The names of every entry, in manifest order.
    std::vector<std::string> GetAllAssetNames() const;
    /// The names of the "level" entries of a bundle of scenes, in order; empty for assets.
    std::vector<std::string> GetAllScenePaths() const;
    const BundleEntry* Find(const std::string& entryName) const;
    /// The bytes of an entry's file, or nullptr when no entry has that name.
    std::shared_ptr<const std::string> Data(const std::string& entryName) const;
    /// "<name> (assets, 3 entries)".
    std::string ToString() const;

  private:
    friend class BundleBuilder;
    Bundle() = default;
    std::string name_;
    Kind kind_ = Kind::Assets;
    std::vector<BundleEntry> entries_;
    std::vector<std::shared_ptr<const std::string>> data_;  // one per entry
};

/// The width and height of a PNG picture from its header, or nothing when the bytes are not one.
std::optional<std::pair<int, int>> PngSize(const std::string& bytes);
/// True when the bytes start like a WAV file ("RIFF", size, "WAVE").
bool LooksLikeWav(const std::string& bytes);

}  // namespace engine

/*
 * Turns a zip archive, from a file or from memory, into an immutable bundle or a reason why it is
 * none. Both loaders open the archive and hand it to Build, which has ReadArchive unpack the files
 * into a map by name, then parses the manifest and checks and copies the file of each entry it
 * lists. The bundle is put together only after the last check has passed, with entries and bytes
 * in two vectors matched by index. It keeps nothing of the archive, which is closed when the
 * loader returns.
 */
#include "engine/bundle/Bundle.h"

#include <zip.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/JsonLimits.h"

namespace engine {

namespace {

constexpr const char* kManifestName = "manifest.json";
constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

bool Fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// Closes by zip_discard, not zip_close, as the archive is only read and there is nothing to write
// back.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};

// zip_open reports a bare code, so an error object is made just to get its text. The text is
// copied before zip_error_fini, which may free what the pointer refers to.
std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Reads every file of the archive, counting the bytes as they come: the sizes in the archive's
// headers may lie.
bool ReadArchive(zip_t* za, const BundleLimits& limits, std::map<std::string, std::string>& files,
                 std::string* why) {
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return Fail(why, "the archive lists no entries");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        return Fail(why, "the archive has " + std::to_string(count) + " entries, more than " +
                             std::to_string(limits.maxEntries));
    std::uint64_t total = 0;
    std::vector<char> buffer(64 * 1024);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw) return Fail(why, "an entry of the archive has no name");
        std::string name = raw;
        bool folder = !name.empty() && name.back() == '/';
        // The slash that marks a folder is cut off first, since IsSafeEntryName refuses an empty
        // last part: "sprites/" is tested as "sprites", while "/" becomes empty and is refused.
        std::string checked = folder ? name.substr(0, name.size() - 1) : name;
        if (!Bundle::IsSafeEntryName(checked)) return Fail(why, "refused entry name \"" + name + "\"");
        if (folder) continue;
        // Without this test emplace would quietly keep the first file and drop the second.
        if (files.count(name)) return Fail(why, "the entry \"" + name + "\" is given twice");
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0));
        if (!file) return Fail(why, "cannot open \"" + name + "\": " + zip_strerror(za));
        std::string content;
        for (;;) {
            zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
            if (got < 0) return Fail(why, "cannot read \"" + name + "\": " + zip_file_strerror(file.get()));
            if (got == 0) break;
            total += static_cast<std::uint64_t>(got);
            // Tested before the append, so content never grows past the limit. An entry of exactly
            // maxEntryBytes passes.
            if (content.size() + static_cast<std::uint64_t>(got) > limits.maxEntryBytes)
                return Fail(why, "the entry \"" + name + "\" holds more than " +
                                     std::to_string(limits.maxEntryBytes) + " bytes");
            if (total > limits.maxTotalBytes)
                return Fail(why,
                            "the archive holds more than " + std::to_string(limits.maxTotalBytes) + " bytes");
            content.append(buffer.data(), static_cast<std::size_t>(got));
        }
        files.emplace(std::move(name), std::move(content));
    }
    return true;
}

// Looks at the content as far as its type needs: the header of a sprite or clip, the whole JSON of
// a level. Text passes with any bytes, and so would an unknown type, which Build turns away
// beforehand.
bool CheckType(const BundleEntry& entry, const std::string& bytes, std::string* why) {
    if (entry.type == "sprite" && !PngSize(bytes))
        return Fail(why, "the sprite \"" + entry.name + "\" is not a PNG picture");
    if (entry.type == "audio" && !LooksLikeWav(bytes))
        return Fail(why, "the audio clip \"" + entry.name + "\" is not a WAV file");
    if (entry.type == "level") {
        nlohmann::json record;
        std::string reason;
        if (!ParseJsonBounded(bytes, record, reason))
            return Fail(why, "the level \"" + entry.name + "\": " + reason);
        if (!record.is_object()) return Fail(why, "the level \"" + entry.name + "\" is not a JSON object");
    }
    return true;
}

}  // namespace

// Needs 24 bytes: 8 of signature, 4 of chunk length, the chunk type IHDR at offset 12, then the
// width at 16 and the height at 20.
std::optional<std::pair<int, int>> PngSize(const std::string& b) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24) return std::nullopt;
    for (int i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(b[i]) != sig[i]) return std::nullopt;
    if (b.compare(12, 4, "IHDR") != 0) return std::nullopt;
    // PNG stores numbers with the high byte first: 00 00 01 40 gives 1 * 256 + 64 = 320. The cast
    // to unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher bits.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
               (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
               (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
               std::uint32_t(static_cast<unsigned char>(b[at + 3]));
    };
    std::uint32_t w = be32(16), h = be32(20);
    // Zero is no valid PNG size, and the upper bound lets both numbers fit an int.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}

bool LooksLikeWav(const std::string& b) {
    return b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0;
}

bool Bundle::IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Walks the parts between slashes. "a/b" gives "a" and "b" and passes; "a//b" and "a/" each
    // give an empty part and fail, as does "a/../b" at its second part.
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// A new type also needs its test in CheckType, or its bytes are taken unchecked.
bool Bundle::IsKnownType(const std::string& type) {
    return type == "sprite" || type == "audio" || type == "text" || type == "level";
}

namespace {

// Declared early because the loaders call it, while its body needs BundleBuilder, which is defined
// after them.
std::shared_ptr<const Bundle> Build(zip_t* za, const BundleLimits& limits, std::string* why);

}  // namespace

std::shared_ptr<const Bundle> Bundle::LoadFromFile(const std::string& path, std::string* why,
                                                   const BundleLimits& limits) {
    int code = 0;
    ZipPtr za(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        Fail(why, "cannot open the archive " + path + ": " + ZipErrorText(code));
        return nullptr;
    }
    return Build(za.get(), limits, why);
}

std::shared_ptr<const Bundle> Bundle::LoadFromMemory(const std::string& bytes, std::string* why,
                                                     const BundleLimits& limits) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so they must stay
    // unchanged until the archive is closed at the end of this function.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        Fail(why, std::string("cannot read the archive: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    ZipPtr za(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!za) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it and frees it.
        zip_source_free(source);
        Fail(why, std::string("cannot open the archive: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return Build(za.get(), limits, why);
}

// Gives Build a way to the private constructor and fields of Bundle. It stands outside the unnamed
// namespace because the friend declaration names engine::BundleBuilder. The entries and data must
// have the same length and order, which is not checked here.
class BundleBuilder {
  public:
    static std::shared_ptr<const Bundle> Make(std::string name, Bundle::Kind kind,
                                              std::vector<BundleEntry> entries,
                                              std::vector<std::shared_ptr<const std::string>> data) {
        std::shared_ptr<Bundle> b(new Bundle());
        b->name_ = std::move(name);
        b->kind_ = kind;
        b->entries_ = std::move(entries);
        b->data_ = std::move(data);
        return b;
    }
};

namespace {

std::shared_ptr<const Bundle> Build(zip_t* za, const BundleLimits& limits, std::string* why) {
    std::map<std::string, std::string> files;
    if (!ReadArchive(za, limits, files, why)) return nullptr;
    auto manifestFile = files.find(kManifestName);
    if (manifestFile == files.end()) {
        Fail(why, "the archive has no manifest.json");
        return nullptr;
    }
    // A file can pass the limits of ReadArchive and still be too big here: by default an entry may
    // hold 32 MB, a manifest 1 MB.
    if (manifestFile->second.size() > kMaxManifestBytes) {
        Fail(why, "the manifest is larger than " + std::to_string(kMaxManifestBytes) + " bytes");
        return nullptr;
    }
    nlohmann::json manifest;
    std::string reason;
    if (!ParseJsonBounded(manifestFile->second, manifest, reason)) {
        Fail(why, "the manifest does not parse: " + reason);
        return nullptr;
    }
    // The tests run in this order because the const operator[] of the JSON library must not be
    // given an absent key. A member of another type counts as missing, so a numeric name is
    // refused like none at all.
    auto text = [&](const nlohmann::json& o, const char* key) -> std::optional<std::string> {
        if (!o.is_object() || !o.contains(key) || !o[key].is_string()) return std::nullopt;
        return o[key].get<std::string>();
    };
    auto name = text(manifest, "name");
    auto kindText = text(manifest, "kind");
    if (!name || name->empty()) {
        Fail(why, "the manifest has no name");
        return nullptr;
    }
    if (!kindText || (*kindText != "assets" && *kindText != "scenes")) {
        Fail(why, "the manifest's kind is not \"assets\" or \"scenes\"");
        return nullptr;
    }
    // The manifest is an object by now, or text would have found no name in it. An empty list is
    // accepted for assets; for scenes the level test below refuses it.
    if (!manifest.contains("entries") || !manifest["entries"].is_array()) {
        Fail(why, "the manifest has no list of entries");
        return nullptr;
    }
    std::vector<BundleEntry> entries;
    std::vector<std::shared_ptr<const std::string>> data;
    std::map<std::string, bool> seen;
    for (const auto& e : manifest["entries"]) {
        auto entryName = text(e, "name"), type = text(e, "type"), path = text(e, "path");
        if (!entryName || entryName->empty() || !type || !path) {
            Fail(why, "an entry of the manifest lacks a name, a type or a path");
            return nullptr;
        }
        // Names must be unique, as Find and Data stop at the first match. The lookup itself
        // inserts false for a new name, which is set to true after the test.
        if (seen[*entryName]) {
            Fail(why, "the manifest names \"" + *entryName + "\" twice");
            return nullptr;
        }
        seen[*entryName] = true;
        if (!Bundle::IsKnownType(*type)) {
            Fail(why, "the entry \"" + *entryName + "\" has the unknown type \"" + *type + "\"");
            return nullptr;
        }
        auto file = files.find(*path);
        if (!Bundle::IsSafeEntryName(*path) || file == files.end()) {
            Fail(why, "the entry \"" + *entryName + "\" names the missing file \"" + *path + "\"");
            return nullptr;
        }
        BundleEntry entry{*entryName, *type, *path};
        if (!CheckType(entry, file->second, why)) return nullptr;
        entries.push_back(std::move(entry));
        // The bytes are copied, not moved, because another entry may list the same path. Pushed
        // together with the entry, they get the same index, on which Data relies.
        data.push_back(std::make_shared<const std::string>(file->second));
    }
    Bundle::Kind kind = *kindText == "scenes" ? Bundle::Kind::Scenes : Bundle::Kind::Assets;
    if (kind == Bundle::Kind::Scenes) {
        bool anyLevel = false;
        for (const auto& e : entries) anyLevel = anyLevel || e.type == "level";
        if (!anyLevel) {
            Fail(why, "a bundle of scenes without a level");
            return nullptr;
        }
    }
    return BundleBuilder::Make(*name, kind, std::move(entries), std::move(data));
}

}  // namespace

std::vector<std::string> Bundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.name);
    return out;
}

std::vector<std::string> Bundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    if (kind_ != Kind::Scenes) return out;
    for (const auto& e : entries_)
        if (e.type == "level") out.push_back(e.name);
    return out;
}

// The pointer leads into the bundle's own vector and is valid as long as the bundle lives.
const BundleEntry* Bundle::Find(const std::string& entryName) const {
    for (const auto& e : entries_)
        if (e.name == entryName) return &e;
    return nullptr;
}

// Shares ownership of the bytes, so they outlive the bundle if the caller keeps the pointer.
std::shared_ptr<const std::string> Bundle::Data(const std::string& entryName) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == entryName) return data_[i];
    return nullptr;
}

std::string Bundle::ToString() const {
    return name_ + " (" + (kind_ == Kind::Scenes ? "scenes" : "assets") + ", " +
           std::to_string(entries_.size()) + " entries)";
}

}  // namespace engine

/*
 * Packs a folder into a zip archive that loads as a bundle. The sorted files, plus a made manifest
 * if the folder has none, go into a temporary archive beside the target. That archive is then
 * loaded as a bundle, with the default limits, and renamed to the target only if this works.
 */
#include "engine/bundle/BundlePack.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/bundle/Bundle.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// The case of the extension does not matter: Ball.PNG is a sprite. The lambda takes unsigned char
// because tolower is undefined for most negative values.
std::string TypeOf(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".png") return "sprite";
    if (ext == ".wav") return "audio";
    if (ext == ".json") return "level";
    return "text";
}

}  // namespace

bool PackBundleFolder(const std::string& folder, const std::string& outFile, const BundlePackOptions& options,
                      std::string* why) {
    std::error_code ec;
    fs::path root = fs::path(folder).lexically_normal();
    if (!fs::is_directory(root, ec)) return Fail(why, folder + " is not a folder");
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
    if (ec) return Fail(why, "cannot list " + folder + ": " + ec.message());
    // Directory order is unspecified; sorting makes the order repeatable and, in a made manifest,
    // decides which level comes first.
    std::sort(files.begin(), files.end());

    std::string manifest;
    if (std::find(files.begin(), files.end(), "manifest.json") == files.end()) {
        nlohmann::ordered_json m;
        std::string name = options.name.empty() ? root.filename().string() : options.name;
        m["name"] = name;
        m["kind"] = options.kind;
        m["entries"] = nlohmann::ordered_json::array();
        for (const auto& f : files) {
            fs::path p(f);
            // The file sprites/ball.png is named sprites/ball. Files that differ only in
            // extension, such as a.png and a.wav, get the same name, and the load below then
            // refuses the bundle.
            m["entries"].push_back(
                {{"name", (p.parent_path() / p.stem()).generic_string()}, {"type", TypeOf(p)}, {"path", f}});
        }
        manifest = m.dump(2);
    }

    std::string temp = outFile + ".part";
    int code = 0;
    zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) return Fail(why, "cannot create " + temp);
    auto abandon = [&](std::string reason) {
        zip_discard(za);
        fs::remove(temp, ec);
        return Fail(why, std::move(reason));
    };
    for (const auto& f : files) {
        if (!Bundle::IsSafeEntryName(f)) return abandon("refused file name " + f);
        zip_source_t* src = zip_source_file(za, (root / f).c_str(), 0, -1);
        // A source belongs to the archive once it is added and must be freed here only if adding
        // fails. The file's bytes are read later, by zip_close.
        if (!src || zip_file_add(za, f.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            return abandon("cannot add " + f + ": " + zip_strerror(za));
        }
    }
    if (!manifest.empty()) {
        // libzip keeps a pointer to the text, so manifest must live until zip_close.
        zip_source_t* src = zip_source_buffer(za, manifest.data(), manifest.size(), 0);
        if (!src || zip_file_add(za, "manifest.json", src, ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            return abandon(std::string("cannot add the manifest: ") + zip_strerror(za));
        }
    }
    // A failed zip_close leaves the archive open, so abandon can still discard it.
    if (zip_close(za) < 0) return abandon(std::string("cannot write ") + temp + ": " + zip_strerror(za));
    std::string reason;
    if (!Bundle::LoadFromFile(temp, &reason)) {
        fs::remove(temp, ec);
        return Fail(why, "the packed folder is no valid bundle: " + reason);
    }
    fs::rename(temp, outFile, ec);
    if (ec) {
        fs::remove(temp, ec);
        return Fail(why, "cannot move the bundle to " + outFile);
    }
    return true;
}

}  // namespace engine

#pragma once
// Writing bundles: the folder's files go into a zip archive under their paths relative to the
// folder. A folder without manifest.json gets one made from its files: each file becomes an entry
// named after its path without the extension, typed by the extension (.png sprite, .wav audio,
// .json level, anything else text); `name` and `kind` ("assets" or "scenes") fill the rest.
// The archive is written beside the target, read back as a bundle and only then moved into place.
#include <string>

namespace engine {

struct BundlePackOptions {
    std::string name;             // empty: the folder's name
    std::string kind = "assets";  // for a made manifest
};

/// True when `outFile` now holds a valid bundle of the folder; false with the reason otherwise
/// (and no file written).
bool PackBundleFolder(const std::string& folder, const std::string& outFile, const BundlePackOptions& options,
                      std::string* why = nullptr);

}  // namespace engine

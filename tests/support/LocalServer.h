#pragma once
// Files and the local promotion server for tests that talk HTTP. The server listens on a free
// loopback port only, so several test runs can share the machine.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"
#include "tools/promo-server/PromoServer.h"

namespace testsupport {

/// Writes `text` to `path`, making its folders.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// The whole file, or "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A plain-HTTP server serving `content` and writing what it receives under `out`, closing each
/// connection after its answer (a test then sees every request arrive on its own).
inline promo::PromoServerOptions PlainServerOptions(const TempDir& content, const TempDir& out) {
    promo::PromoServerOptions options;
    options.contentDir = content.str();
    options.outputDir = out.str();
    options.https = false;
    options.keepAlive = false;
    return options;
}

}  // namespace testsupport

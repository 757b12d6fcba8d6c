#pragma once
// Shared by the fuzz targets: a scratch folder for the process, quiet logs, and a way to report a
// broken property so libFuzzer keeps the input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Debug.h"

namespace fuzz {

/// A folder of this process under the system's temporary folder, made once and removed at exit.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / ("kestrun-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return p;
    }();
    return path;
}

/// Only errors reach stderr: the targets log on every input.
inline void QuietLogs() {
    engine::Debug::SetLevel(engine::LogLevel::Error);
}

/// A property that must hold for every input; a failure aborts, which libFuzzer reports as a crash.
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz

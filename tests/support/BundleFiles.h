#pragma once
// Small bundle archives for tests, written with libzip exactly as given (hostile names included).
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace testsupport {

using ZipFiles = std::vector<std::pair<std::string, std::string>>;

/// Writes the files into a zip archive at path (deflated) and returns its bytes.
inline std::string WriteZip(const std::string& path, const ZipFiles& files) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) return {};
    for (const auto& [name, bytes] : files) {
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW);
        if (index >= 0) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }
    zip_close(za);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The start of a PNG file of the given size: signature and header chunk.
inline std::string PngHeader(int width, int height) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (int v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
    b += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return b;
}

inline std::string TinyWav() {
    auto wav = engine::AudioClip::EncodeWav(std::vector<std::int16_t>(441, 0), 1, 44100);
    return {wav.begin(), wav.end()};
}

/// A valid bundle of assets: a sprite, a clip, a text and a level record.
inline ZipFiles AssetBundleFiles(const std::string& name = "pack") {
    return {{"manifest.json", R"({"name":")" + name + R"(","kind":"assets","entries":[
               {"name":"Ball","type":"sprite","path":"sprites/ball.png"},
               {"name":"Ping","type":"audio","path":"audio/ping.wav"},
               {"name":"Hello","type":"text","path":"hello.txt"},
               {"name":"Level1","type":"level","path":"levels/1.json"}]})"},
            {"sprites/ball.png", PngHeader(4, 2)},
            {"audio/ping.wav", TinyWav()},
            {"hello.txt", "hello bundle"},
            {"levels/1.json", R"({"a":{"b":{}},"c":{"StrikerPosition":[0,0,0]}})"}};
}

/// A valid bundle of scenes with two levels.
inline ZipFiles SceneBundleFiles() {
    return {{"manifest.json", R"({"name":"levels","kind":"scenes","entries":[
               {"name":"Pack1","type":"level","path":"1.json"},
               {"name":"Pack2","type":"level","path":"2.json"}]})"},
            {"1.json", R"({"a":{},"b":{}})"},
            {"2.json", R"({"a":{},"b":{}})"}};
}

}  // namespace testsupport

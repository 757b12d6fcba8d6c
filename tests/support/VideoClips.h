#pragma once
// Small clips for the video tests, made at test time with the promo tools' encoder: each
// picture is one flat colour, red first, so a test can tell the pictures and the byte order apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/promo-video/VideoEncoder.h"

namespace testsupport {

/// The colour of picture i: red, then green, then blue, over and over.
inline std::uint32_t ClipColour(int i) {
    static const std::uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    return colours[i % 3];
}

/// Writes a clip of `frames` flat pictures; false (with a test failure) when it cannot.
inline bool MakeClip(const std::filesystem::path& path, int frames = 12, int width = 64, int height = 48,
                     const std::string& codec = "libvpx", const std::string& container = "webm",
                     int fps = 30) {
    promovideo::EncoderOptions options;
    options.width = width;
    options.height = height;
    options.codec = codec;
    options.container = container;
    options.framesPerSecond = fps;
    options.bitRate = 400'000;
    std::string why;
    auto encoder = promovideo::VideoEncoder::Create(path.string(), options, &why);
    EXPECT_TRUE(encoder) << why;
    if (!encoder) return false;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int i = 0; i < frames; ++i) {
        std::uint32_t c = ClipColour(i);
        for (std::size_t p = 0; p < rgba.size(); p += 4) {
            rgba[p] = static_cast<std::uint8_t>(c >> 16);
            rgba[p + 1] = static_cast<std::uint8_t>(c >> 8);
            rgba[p + 2] = static_cast<std::uint8_t>(c);
            rgba[p + 3] = 255;
        }
        if (!encoder->AddFrame(rgba.data(), width * 4)) {
            ADD_FAILURE() << encoder->error();
            return false;
        }
    }
    bool ok = encoder->Finish();
    EXPECT_TRUE(ok) << encoder->error();
    return ok;
}

/// The whole file as bytes.
inline std::string ClipBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testsupport

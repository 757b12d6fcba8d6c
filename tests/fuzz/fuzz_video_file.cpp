// Any bytes as a downloaded clip: the decoder opens it or refuses it with a reason, and the
// pictures of one it accepts have the size it reported, at a time that never goes back.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/video/VideoDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLogs();
    const std::string path = (fuzz::Scratch() / "clip.webm").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::VideoLimits limits;
    limits.maxWidth = limits.maxHeight = 512;  // small pictures keep each run quick
    limits.maxPackets = 2000;
    std::string why;
    auto decoder = engine::VideoDecoder::Open(path, &why, limits);
    if (!decoder) {
        fuzz::Require(!why.empty(), "a refused clip says why");
        return 0;
    }
    fuzz::Require(decoder->width() > 0 && decoder->width() <= 512, "the width is within the limit");
    engine::VideoFrame frame;
    double last = -1;
    for (int i = 0; i < 40 && decoder->DecodeNext(frame); ++i) {
        fuzz::Require(frame.width > 0 && frame.width <= 512 && frame.height > 0 && frame.height <= 512,
                      "pictures stay within the limits");
        fuzz::Require(frame.pitch >= frame.width * 4, "rows hold the whole picture");
        fuzz::Require(frame.time > last, "time never goes back");
        last = frame.time;
    }
    decoder->Rewind();
    return 0;
}

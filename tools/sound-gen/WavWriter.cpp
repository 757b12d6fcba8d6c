/*
 * Builds a whole WAV image in memory, a 44-byte header followed by 16-bit samples, then writes it
 * to disk in one call. The Put helpers append the low byte first, so the output does not depend on
 * the host's byte order.
 */
#include "tools/sound-gen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace soundgen {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> WavWriter::Encode(const AudioClip& clip) {
    const std::uint32_t channels = static_cast<std::uint32_t>(std::max(1, clip.channels));
    // Counts the values of all channels together, so the channel count is not multiplied in again.
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the data.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, kSampleRate);
    Put32(out, kSampleRate * channels * 2);
    // Bytes per frame: stereo gives 2 * 2 = 4.
    Put16(out, channels * 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : clip.samples) {
        // Symmetric range: +-32767, never the asymmetric -32768.
        const double scaled = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        // Rounds to nearest, halves away from zero: 0.5 scales to 16383.5 and is stored as 16384.
        const auto v = static_cast<std::int16_t>(std::lround(scaled));
        Put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

bool WavWriter::Write(const std::string& path, const AudioClip& clip, std::string& error) {
    const std::vector<std::uint8_t> bytes = Encode(clip);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write error still reaches the check below.
    file.close();
    if (!file) {
        error = "failed writing " + path;
        return false;
    }
    return true;
}

}  // namespace soundgen

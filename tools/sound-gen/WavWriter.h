#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sound-gen/AudioClip.h"

namespace soundgen {

// Canonical RIFF/WAVE, 16-bit PCM little-endian, the format every audio loader reads.
class WavWriter {
  public:
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);
    // Writes the file; on failure returns false and says why in `error`.
    static bool Write(const std::string& path, const AudioClip& clip, std::string& error);
};

}  // namespace soundgen

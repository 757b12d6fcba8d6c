/*
 * Turns WAV data into immutable clips that carry their length, rate and channel count. A named
 * sound is resolved to a path, and a path is looked up among the clips still alive. On a miss the
 * chunk headers are read, and only if they don't settle the facts is the whole file decoded
 * through SDL. Clips made from bytes skip the lookup and the header reader and go straight to the
 * SDL decode. File loads share one map without a lock, so they belong on one thread.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/Application.h"
#include "engine/Debug.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// What the file looked like when its clip was made. Size and write time must both still match, so
// a rewritten file is read again even while its old clip is in use.
struct CacheEntry {
    std::weak_ptr<const AudioClip> clip;
    fs::file_time_type modified;
    std::uintmax_t size = 0;
};

// Scene builders load the same clips on every scene load; while a clip is in use the file is
// not read again. Entries are weak, so an unused clip is freed as usual.
std::map<std::string, CacheEntry>& Cache() {
    // Built on first use, so a load made during static initialisation still finds a constructed
    // map.
    static std::map<std::string, CacheEntry> cache;
    return cache;
}

// Starts at the highest byte and shifts it up, whatever the host's byte order: 44 AC gives 0xAC,
// then 0xAC44 = 44100. At most 4 bytes fit the result.
std::uint32_t GetLE(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Filled only when ReadPcmWavHeader returns true; samples counts frames, not single channel
// values.
struct WavFacts {
    int frequency = 0, channels = 0, samples = 0;
};

// The format and the length of a PCM (integer or float) WAV file from its chunk headers, without
// reading the samples. False for anything else (compressed encodings, a data chunk that runs past
// the end of the file, no format before the data): the caller then lets SDL decode the file.
bool ReadPcmWavHeader(std::ifstream& in, std::uintmax_t fileSize, WavFacts& out) {
    // Bytes 4 to 7 hold the size the file claims for itself. It is not used: the real file size is
    // the bound for the chunks.
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    // Wider than the 32-bit chunk sizes, so pos + size in the data chunk's bounds test does not
    // wrap.
    std::uintmax_t pos = 12;
    unsigned tag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    while (pos + 8 <= fileSize) {
        unsigned char head[8];
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
        std::uint32_t size = GetLE(head + 4, 4);
        pos += 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            // The fields read below end at byte 16, hence the minimum. Longer chunks are read up
            // to 40 bytes, enough to reach the subformat.
            std::uint32_t n = std::min<std::uint32_t>(size, 40);
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), n)) return false;
            tag = GetLE(fmt, 2);
            channels = GetLE(fmt + 2, 2);
            rate = GetLE(fmt + 4, 4);
            blockAlign = GetLE(fmt + 12, 2);
            bits = GetLE(fmt + 14, 2);
            // A chunk too short to hold a subformat gets tag 0, which fails the PCM test below and
            // leaves the file to SDL.
            if (tag == 0xFFFE) tag = size >= 40 ? GetLE(fmt + 24, 2) : 0;  // extensible: its subformat
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            bool pcm = (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                       (tag == 3 && bits == 32);
            // blockAlign must equal the computed frame size, e.g. 2 * (16 / 8) = 4 for 16-bit
            // stereo. With channels and bits already checked it can't be zero as the divisor
            // below, and size >= blockAlign means at least one whole frame.
            if (!haveFormat || !pcm || channels == 0 || channels > 8 || rate == 0 ||
                blockAlign != channels * (bits / 8) || size < blockAlign || pos + size > fileSize)
                return false;
            out.frequency = static_cast<int>(rate);
            out.channels = static_cast<int>(channels);
            // A partial frame at the end is dropped: 10 bytes at 4 per frame give 2 frames.
            out.samples = static_cast<int>(size / blockAlign);
            return true;
        }
        // Chunks start at even offsets, so a 5-byte chunk takes up 6. Without the pad byte the
        // next header would be read one byte early.
        pos += size + (size & 1);
    }
    return false;
}

// The inverse of GetLE: 44100 in 2 bytes is written as 44 AC. Bits above the requested bytes are
// dropped.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}

}  // namespace

// The name must be a single file name: "Click" leads to audio/Click.wav, while "ui/Click" is
// logged and gives nullptr.
AudioClipPtr AudioClip::Load(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        Debug::LogError("AudioClip::Load: '" + name + "' is not a clip name");
        return nullptr;
    }
    return LoadFile((fs::path(Application::generatedPath()) / "audio" / (name + ".wav")).string(), name);
}

// The cache key is the path as spelled, so two spellings of one file make two clips. Each failure
// is logged and returns nullptr.
AudioClipPtr AudioClip::LoadFile(const std::string& path, std::string name) {
    if (name.empty()) name = fs::path(path).stem().string();
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        Debug::LogError("Couldn't load audio clip '" + name + "': no file " + path);
        return nullptr;
    }
    // Size and time are taken before the contents are read. If the file changes in between, the
    // entry holds the old stamp and the next load reads it again.
    auto modified = fs::last_write_time(path, ec);
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        // lock() keeps the clip alive through the checks. A request under another name makes a new
        // clip, which then replaces this entry.
        if (auto clip = it->second.clip.lock();
            clip && clip->name() == name && it->second.size == size && it->second.modified == modified)
            return clip;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Couldn't load audio clip '" + name + "': cannot read " + path);
        return nullptr;
    }
    if (WavFacts facts; ReadPcmWavHeader(in, size, facts)) {
        // Plain PCM: the header tells everything, the samples stay on disk until played.
        auto parsed = std::shared_ptr<AudioClip>(new AudioClip());
        parsed->name_ = name;
        parsed->path_ = path;
        parsed->frequency_ = facts.frequency;
        parsed->channels_ = facts.channels;
        parsed->samples_ = facts.samples;
        parsed->length_ = static_cast<float>(static_cast<double>(facts.samples) / facts.frequency);
        AudioClipPtr clip = parsed;
        cache[path] = {clip, modified, size};
        // Sweeps out entries whose clips are gone; the new one stays because clip still holds it.
        std::erase_if(cache, [](auto& kv) { return kv.second.clip.expired(); });
        return clip;
    }
    // The header reader may have run into the end of the file. Its fail flag would make the seeks
    // and the read below fail too.
    in.clear();
    // Other encodings: one read of the whole file, decoded once to learn the length.
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure; that becomes an empty buffer, which Parse reports as an empty
    // file.
    std::vector<std::uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    if (!bytes.empty() &&
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Debug::LogError("Couldn't load audio clip '" + name + "': cannot read " + path);
        return nullptr;
    }
    std::shared_ptr<AudioClip> parsed = Parse(name, bytes, path);
    if (parsed) parsed->path_ = path;
    AudioClipPtr clip = parsed;
    if (clip) cache[path] = {clip, modified, size};
    std::erase_if(cache, [](auto& kv) { return kv.second.clip.expired(); });
    return clip;
}

// Parse only reads the buffer, so it can be moved into the clip afterwards. path_ stays empty,
// which is what sends OpenWav to bytes_.
AudioClipPtr AudioClip::FromWavBytes(std::string name, std::vector<std::uint8_t> bytes,
                                     const std::string& origin) {
    std::shared_ptr<AudioClip> clip = Parse(std::move(name), bytes, origin);
    if (clip) clip->bytes_ = std::move(bytes);
    return clip;
}

// The memory reader points into bytes_ without copying, so the clip must outlive it.
SDL_RWops* AudioClip::OpenWav() const {
    if (!path_.empty()) return SDL_RWFromFile(path_.c_str(), "rb");
    return SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
}

// Sets the name, format and length only. The caller must add path_ or bytes_, or OpenWav has
// nothing to read.
std::shared_ptr<AudioClip> AudioClip::Parse(std::string name, std::vector<std::uint8_t>& bytes,
                                            const std::string& origin) {
    const std::string where = origin.empty() ? "" : " (" + origin + ")";
    if (bytes.empty()) {
        Debug::LogError("Couldn't load audio clip '" + name + "'" + where + ": the file is empty");
        return nullptr;
    }
    // SDL's WAV reader needs no audio device; it is used here only to learn the format and length.
    SDL_AudioSpec spec{};
    Uint8* pcm = nullptr;
    Uint32 pcmLength = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL close rw, on failure as well.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &pcmLength)) {
        Debug::LogError("Couldn't load audio clip '" + name + "'" + where + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_FreeWAV(pcm);
    // Measured on the decoded data: 16-bit stereo is 16 / 8 * 2 = 4 bytes a frame, so 176400 bytes
    // are 44100 frames, one second at 44100 Hz.
    int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0 || pcmLength < static_cast<Uint32>(frameBytes)) {
        Debug::LogError("Couldn't load audio clip '" + name + "'" + where + ": it holds no samples");
        return nullptr;
    }
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->frequency_ = spec.freq;
    clip->channels_ = spec.channels;
    clip->samples_ = static_cast<int>(pcmLength / static_cast<Uint32>(frameBytes));
    clip->length_ = static_cast<float>(static_cast<double>(clip->samples_) / spec.freq);
    return clip;
}

std::vector<std::uint8_t> AudioClip::EncodeWav(const std::vector<std::int16_t>& samples, int channels,
                                               int frequency) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so it is 44 - 8 = 36 plus the data. Two
    // stereo frames hold 8 data bytes: the field reads 44 and the file is 52 bytes long.
    PutLE(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, static_cast<std::uint32_t>(channels), 2);
    PutLE(out, static_cast<std::uint32_t>(frequency), 4);
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo at 44100. ReadPcmWavHeader
    // rejects a frame size that doesn't match.
    PutLE(out, static_cast<std::uint32_t>(frequency * channels * 2), 4);
    PutLE(out, static_cast<std::uint32_t>(channels * 2), 2);
    PutLE(out, 16, 2);
    tag("data");
    PutLE(out, dataBytes, 4);
    for (std::int16_t s : samples) PutLE(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

}  // namespace engine

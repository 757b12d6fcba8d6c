#pragma once
// One clip read from a local file with FFmpeg, frame by frame, as RGBA pixels.
//
// Only local regular files are read, through an I/O context of our own over the file's
// descriptor: FFmpeg is never given an address to open, and a container that names other files
// or addresses (playlists, references) cannot open them. Only the WebM/Matroska and MP4/QuickTime
// demuxers and the VP8, VP9 and H.264 decoders are used; anything else is refused at Open.
//
// Open checks the whole clip before it is accepted: every packet is read once (a damaged or
// truncated container fails there, or ends short of the duration it declares) and the first
// picture must decode. A decoder is used by one thread at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

/// One picture: RGBA bytes, rows `pitch` bytes apart. The buffer is allocated with padding at the
/// end of every row and after the last one, as the pixel converter writes past a tight buffer.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::uint8_t* pixels = nullptr;
    /// Presentation time in seconds from the clip's start.
    double time = 0;

    VideoFrame() = default;
    ~VideoFrame();
    VideoFrame(const VideoFrame&) = delete;
    VideoFrame& operator=(const VideoFrame&) = delete;
    /// (Re)allocates the pixels for this size; false when memory is short.
    bool Resize(int width, int height);
};

/// What a clip may be; a larger one is refused.
struct VideoLimits {
    std::size_t maxFileBytes = 64u << 20;
    int maxWidth = 4096;
    int maxHeight = 4096;
    /// Packets of all streams read while checking the clip.
    long maxPackets = 200000;
};

class VideoDecoder {
  public:
    /// Opens and checks the clip; nullptr with the reason in `error` when it cannot be played.
    /// Setting `cancel` (from any thread) makes a running Open give up soon.
    static std::unique_ptr<VideoDecoder> Open(const std::string& path, std::string* error = nullptr,
                                              const VideoLimits& limits = {},
                                              const std::atomic<bool>* cancel = nullptr);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const;
    int height() const;
    /// Length of the clip in seconds (from its packets).
    double duration() const;
    /// Name of the video codec ("vp8", "h264", ...).
    std::string codecName() const;

    /// Decodes the next picture into `out`. False at the end of the clip or on a decoding error
    /// (error() tells which; empty at the end).
    bool DecodeNext(VideoFrame& out);
    /// Back to the first picture.
    bool Rewind();
    const std::string& error() const;

    /// Demuxers and decoders that may be used.
    static constexpr const char* kAllowedFormats = "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2";
    static constexpr const char* kAllowedCodecs = "vp8,vp9,h264";

  private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace engine

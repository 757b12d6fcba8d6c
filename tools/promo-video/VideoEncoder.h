#pragma once
// Writes RGBA pictures as a video file with FFmpeg: VP8 in WebM by default (what the game's
// player decodes). Used by tools/promo-video and by tests that need clips of their own.
#include <cstdint>
#include <memory>
#include <string>

namespace promovideo {

struct EncoderOptions {
    int width = 320;
    int height = 180;
    int framesPerSecond = 30;
    /// An FFmpeg encoder name: "libvpx" (VP8), "libvpx-vp9", "libx264", or others for tests.
    std::string codec = "libvpx";
    /// An FFmpeg container name: "webm", "matroska", "mp4".
    std::string container = "webm";
    long bitRate = 1'500'000;
};

class VideoEncoder {
  public:
    /// Opens the output file and writes its header; nullptr with the reason on failure.
    static std::unique_ptr<VideoEncoder> Create(const std::string& path, const EncoderOptions& options,
                                                std::string* error = nullptr);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    /// One picture of width x height RGBA pixels, rows `pitch` bytes apart.
    bool AddFrame(const std::uint8_t* rgba, int pitch);
    /// A picture of another size (sourceWidth x sourceHeight RGBA), scaled to the clip's size.
    bool AddFrame(const std::uint8_t* rgba, int pitch, int sourceWidth, int sourceHeight);
    /// Flushes the encoder and writes the trailer; the file is complete only after this.
    bool Finish();
    int framesWritten() const;
    const std::string& error() const;

  private:
    struct State;
    explicit VideoEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace promovideo

/*
 * Opens a video clip through FFmpeg and hands out its pictures one at a time, as RGBA with a time
 * in seconds. Open checks the file, its container length, codec and picture size, reads all
 * packets once to find the start and duration, then decodes one picture as a trial and rewinds.
 * DecodeNext then returns pictures in order until it gives false, and Rewind starts over. FFmpeg
 * gets its bytes from ReadPacket and SeekPacket, which work on the FileSource inside State; State
 * also owns the FFmpeg objects and the descriptor.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

namespace engine {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The clip's bytes, read with pread so the descriptor's offset never matters.
struct FileSource {
    const std::atomic<bool>* cancel = nullptr;
    int fd = -1;
    std::int64_t size = 0;
    std::int64_t pos = 0;
};

// FFmpeg's read callback: returns the number of bytes read or a negative error code. The end has
// to be reported as AVERROR_EOF, not 0. The cancel flag is checked on each call, so a long scan
// can be stopped between two reads.
int ReadPacket(void* opaque, std::uint8_t* buf, int size) {
    auto* f = static_cast<FileSource*>(opaque);
    if (f->cancel && f->cancel->load()) return AVERROR_EXIT;
    if (f->pos >= f->size) return AVERROR_EOF;
    ssize_t n;
    do {
        n = ::pread(f->fd, buf, static_cast<size_t>(size), f->pos);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return AVERROR(errno);
    // The file has become shorter than it was when its size was taken.
    if (n == 0) return AVERROR_EOF;
    f->pos += n;
    return static_cast<int>(n);
}

std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* f = static_cast<FileSource*>(opaque);
    // FFmpeg may add this flag to `whence`; it has to go before the comparisons below.
    whence &= ~AVSEEK_FORCE;
    // A question about the size, which must not move the position.
    if (whence == AVSEEK_SIZE) return f->size;
    std::int64_t to = -1;
    if (whence == SEEK_SET) to = offset;
    if (whence == SEEK_CUR) to = f->pos + offset;
    if (whence == SEEK_END) to = f->size + offset;
    // Also catches an unknown `whence`, which leaves -1. A position past the end is accepted, and
    // the next read then reports the end of the file.
    if (to < 0) return AVERROR(EINVAL);
    f->pos = to;
    return to;
}

// A container may name other files or addresses (playlists, external references): none is opened.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// Reads exactly n bytes or fails. It leaves `pos` alone, so the checks that use it do not disturb
// FFmpeg's own reading.
bool ReadAt(const FileSource& f, std::int64_t at, std::uint8_t* out, int n) {
    if (at < 0 || at + n > f.size) return false;
    ssize_t got;
    do {
        got = ::pread(f.fd, out, static_cast<size_t>(n), at);
    } while (got < 0 && errno == EINTR);
    return got == n;
}

// A Matroska variable-length number at `at`; false when it does not fit in the file. `unknown`
// tells a size written as "unknown" (all value bits set).
bool ReadVint(const FileSource& f, std::int64_t& at, std::uint64_t& value, bool* unknown = nullptr) {
    std::uint8_t first;
    // A first byte of 0 has no marker bit, so the length loop below would not find its end.
    if (!ReadAt(f, at, &first, 1) || first == 0) return false;
    int length = 1;
    while (!(first & (0x80 >> (length - 1)))) ++length;
    std::uint8_t rest[8] = {};
    if (length > 1 && !ReadAt(f, at + 1, rest, length - 1)) return false;
    // The number of leading zero bits gives the length, and the marker bit is removed from the
    // value. For the bytes 0x42 0x86 the length is 2, the first byte leaves 0x02, and the result
    // is 0x286, or 646. The single byte 0xFF leaves 0x7F, all ones, which means "unknown".
    value = first & (0xFF >> length);
    bool allOnes = value == (0xFFu >> length);
    for (int i = 0; i < length - 1; ++i) {
        value = value << 8 | rest[i];
        allOnes = allOnes && rest[i] == 0xFF;
    }
    if (unknown) *unknown = allOnes;
    at += length;
    return true;
}

// Whether the container says it is longer than the file: the Matroska segment's size, or an MP4
// box reaching past the end. A download cut short is refused even when the pictures it still
// holds would play.
bool EndsShortOfItsLength(const FileSource& f, const std::string& format) {
    // FFmpeg gives a list of names for such formats, "matroska,webm" for example, hence the search
    // for a part of it.
    if (format.find("matroska") != std::string::npos) {
        std::int64_t at = 4;  // after the EBML header's identifier
        std::uint64_t size = 0;
        // A header size beyond the file's is refused here, which also keeps the cast and the
        // addition below in range.
        if (!ReadVint(f, at, size) || size > static_cast<std::uint64_t>(f.size)) return true;
        at += static_cast<std::int64_t>(size);
        std::uint8_t id[4];
        if (!ReadAt(f, at, id, 4)) return true;
        if (!(id[0] == 0x18 && id[1] == 0x53 && id[2] == 0x80 && id[3] == 0x67))
            return false;  // not a segment
        at += 4;
        bool unknown = false;
        if (!ReadVint(f, at, size, &unknown)) return true;
        // A segment of unknown size, as live recordings have, gives no length to compare with.
        return !unknown && size > static_cast<std::uint64_t>(f.size - at);
    }
    if (format.find("mp4") != std::string::npos || format.find("mov") != std::string::npos) {
        std::int64_t at = 0;
        // Steps from one top-level box to the next by its size. The limit on boxes bounds the work
        // for a file made of tiny ones; once it is reached, the file counts as complete.
        for (int boxes = 0; at < f.size && boxes < 100000; ++boxes) {
            std::uint8_t head[16];
            if (!ReadAt(f, at, head, 8)) return true;
            // Four bytes, highest first, counting the box's header as well.
            std::uint64_t size = std::uint64_t(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
            if (size == 0) return false;  // the last box runs to the end of the file
            // The value 1 means that the real size follows the box type as a 64-bit number.
            if (size == 1) {
                if (!ReadAt(f, at + 8, head + 8, 8)) return true;
                size = 0;
                for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
            }
            // A size below 8 would not even cover the header, and 0 here would keep the loop on
            // the same box. With 3000 bytes left, a box of 5000 means the file was cut short.
            if (size < 8 || size > static_cast<std::uint64_t>(f.size - at)) return true;
            at += static_cast<std::int64_t>(size);
        }
    }
    return false;
}

bool IsAllowedCodec(AVCodecID id) {
    return id == AV_CODEC_ID_VP8 || id == AV_CODEC_ID_VP9 || id == AV_CODEC_ID_H264;
}

}  // namespace

// The pixels come from FFmpeg's allocator and have to go back to it.
VideoFrame::~VideoFrame() {
    av_freep(&pixels);
}

// The old picture is released first, so after a failure the frame is empty, with a size of 0. The
// pitch can exceed width times 4: at a width of 100 a row holds 400 bytes of pixels but takes 448.
bool VideoFrame::Resize(int w, int h) {
    av_freep(&pixels);
    width = height = pitch = 0;
    std::uint8_t* data[4] = {};
    int lines[4] = {};
    // Rows aligned to 64 bytes and 64 more bytes after the last one: room for the converter's
    // vector stores.
    if (w <= 0 || h <= 0 || av_image_alloc(data, lines, w, h, AV_PIX_FMT_RGBA, 64) < 0) return false;
    pixels = data[0];
    width = w;
    height = h;
    pitch = lines[0];
    return true;
}

struct VideoDecoder::State {
    FileSource file;
    VideoLimits limits;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // Seconds per timestamp unit of the chosen stream.
    double timeBase = 0;
    // Smallest timestamp found in the scan; picture times are counted from here.
    std::int64_t startPts = 0;
    double duration = 0;
    // Seconds from one picture to the next, replaced when the stream states an average rate; it
    // stands in for missing timestamps.
    double frameStep = 1.0 / 30;
    // Time of the last picture handed out, or -1 when there has been none since the start or a
    // rewind.
    double lastTime = -1;
    // Set once the decoder has been told that no more packets follow.
    bool inputEnded = false;
    std::string error;

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        // Closing the input leaves an I/O context of our own alone: it is freed here.
        avformat_close_input(&format);
        if (io) {
            // Freed through the context and not through the pointer from Open, as FFmpeg may have
            // replaced the buffer in the meantime.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (file.fd >= 0) ::close(file.fd);
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : s_(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

// Failures go through `fail`, which stores the reason if `error` is given and returns null;
// whatever was built by then is freed with the State. `cancel` is not read after the call returns,
// so the flag need not outlive it.
std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string* error,
                                                 const VideoLimits& limits, const std::atomic<bool>* cancel) {
    static std::once_flag quiet;
    // Faults are reported through return codes; FFmpeg's own lines would only fill the console.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    auto fail = [&](const std::string& why) -> std::unique_ptr<VideoDecoder> {
        if (error) *error = why;
        return nullptr;
    };
    auto s = std::make_unique<State>();
    s->limits = limits;
    s->file.cancel = cancel;
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a pipe; fstat then
    // turns down anything but a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail("cannot open '" + path + "': " + std::strerror(errno));
    s->file.fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("'" + path + "' is not a regular file");
    if (st.st_size <= 0) return fail("'" + path + "' is empty");
    if (static_cast<std::uint64_t>(st.st_size) > limits.maxFileBytes)
        return fail("'" + path + "' is larger than " + std::to_string(limits.maxFileBytes) + " bytes");
    s->file.size = st.st_size;

    constexpr int kBufferBytes = 32 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) return fail("out of memory");
    // FFmpeg keeps the address of `file`. It stays valid when `s` is moved into the decoder, as
    // the State itself remains where it is on the heap.
    s->io = avio_alloc_context(buffer, kBufferBytes, 0, &s->file, ReadPacket, nullptr, SeekPacket);
    if (!s->io) {
        // No context has taken the buffer over yet, so the State would not free it.
        av_free(buffer);
        return fail("out of memory");
    }
    s->format = avformat_alloc_context();
    if (!s->format) return fail("out of memory");
    s->format->pb = s->io;
    // Tells FFmpeg that the I/O context is ours, so closing the input does not free it as well.
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s->format->io_open = RefuseNestedOpen;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
    av_dict_set(&options, "codec_whitelist", kAllowedCodecs, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // On failure FFmpeg frees the format context and sets the pointer to null, so the State's
    // destructor does not free it again.
    int rc = avformat_open_input(&s->format, nullptr, nullptr, &options);
    // An option FFmpeg did not take is left in the dictionary: the restriction would be missing.
    bool unused = av_dict_count(options) > 0;
    av_dict_free(&options);
    if (rc < 0) return fail("not a video file (" + AvError(rc) + ")");
    if (unused) return fail("the video library refused a restriction option");
    // Runs before the streams are probed, so a file that was cut short is refused before that work
    // is done.
    if (EndsShortOfItsLength(s->file, s->format->iformat->name))
        return fail("truncated: the file ends before its container does");
    if ((rc = avformat_find_stream_info(s->format, nullptr)) < 0)
        return fail("unreadable streams (" + AvError(rc) + ")");
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->stream < 0) return fail("no video stream");
    for (unsigned i = 0; i < s->format->nb_streams; ++i)
        if (static_cast<int>(i) != s->stream) s->format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = s->format->streams[s->stream];
    const AVCodecParameters* par = stream->codecpar;
    if (!IsAllowedCodec(par->codec_id))
        return fail(std::string("unsupported video codec '") + avcodec_get_name(par->codec_id) + "'");
    if (par->width <= 0 || par->height <= 0 || par->width > limits.maxWidth || par->height > limits.maxHeight)
        return fail("unsupported picture size " + std::to_string(par->width) + "x" +
                    std::to_string(par->height));
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) return fail(std::string("no decoder for '") + avcodec_get_name(par->codec_id) + "'");
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec || avcodec_parameters_to_context(s->codec, par) < 0) return fail("out of memory");
    // The player's worker thread is the decoding thread; FFmpeg starts none of its own.
    s->codec->thread_count = 1;
    if ((rc = avcodec_open2(s->codec, decoder, nullptr)) < 0)
        return fail("the decoder cannot start (" + AvError(rc) + ")");
    s->packet = av_packet_alloc();
    // Packet and frame are allocated once and reused for each step of the scan and of the
    // decoding.
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame) return fail("out of memory");
    s->timeBase = av_q2d(stream->time_base);
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        s->frameStep = 1.0 / av_q2d(stream->avg_frame_rate);

    // Every packet once: a damaged container fails here, a truncated one ends early.
    long packets = 0, pictures = 0;
    std::int64_t first = std::numeric_limits<std::int64_t>::max(),
                 end = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        rc = av_read_frame(s->format, s->packet);
        if (rc == AVERROR_EOF) break;
        // Tested before the general error, because a cancelled read also arrives as a negative
        // code and would be reported as damage.
        if (cancel && cancel->load()) return fail("cancelled");
        if (rc < 0)
            return fail("damaged after " + std::to_string(packets) + " packets (" + AvError(rc) + ")");
        if (++packets > limits.maxPackets)
            return fail("more than " + std::to_string(limits.maxPackets) + " packets");
        if (s->packet->stream_index == s->stream) {
            ++pictures;
            // Packets without a presentation time are placed by their decoding time.
            std::int64_t t = s->packet->pts != AV_NOPTS_VALUE ? s->packet->pts : s->packet->dts;
            if (t != AV_NOPTS_VALUE) {
                first = std::min(first, t);
                // The last picture's display time counts too: with a time base of 1/1000, packets
                // from 0 to 960 that each last 40 end at 1000, which gives 1.0 s. Maximum and
                // minimum are needed as packets may come out of presentation order.
                end = std::max(end, t + std::max<std::int64_t>(s->packet->duration, 0));
            }
        }
        av_packet_unref(s->packet);
    }
    // FFmpeg can report a failed read as the end of the file; the I/O context keeps the actual
    // error.
    if (s->io->error < 0) return fail("read error (" + AvError(s->io->error) + ")");
    if (pictures == 0) return fail("no pictures");
    // No packet had a timestamp: the start becomes 0 and the duration below falls back to one
    // frame step.
    if (first == std::numeric_limits<std::int64_t>::max()) first = end = 0;
    s->startPts = first;
    s->duration = std::max(static_cast<double>(end - first) * s->timeBase, s->frameStep);
    // A container that declares its length (not guessed from the bit rate) must reach it.
    if (s->format->duration > 0 && s->format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        // The container's duration is in microseconds. The tolerance is 0.25 s or three pictures,
        // whichever is longer: 0.25 s at 30 pictures per second, 0.3 s at 10.
        double declared = static_cast<double>(s->format->duration) / AV_TIME_BASE;
        if (s->duration + std::max(0.25, 3 * s->frameStep) < declared)
            return fail("truncated: the pictures end at " + std::to_string(s->duration) + " s of " +
                        std::to_string(declared) + " s");
    }

    s->file.cancel = nullptr;  // from here on the owner stops the work itself
    auto clip = std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(s)));
    // The scan has read packets without decoding them; this trial shows that at least one picture
    // comes out. The second Rewind makes the caller start with that same picture.
    VideoFrame probe;
    if (!clip->Rewind() || !clip->DecodeNext(probe)) {
        std::string why = clip->error().empty() ? "no picture decodes" : clip->error();
        return fail(why);
    }
    if (!clip->Rewind()) return fail(clip->error());
    return clip;
}

int VideoDecoder::width() const {
    return s_->codec->width;
}
int VideoDecoder::height() const {
    return s_->codec->height;
}
double VideoDecoder::duration() const {
    return s_->duration;
}
std::string VideoDecoder::codecName() const {
    return avcodec_get_name(s_->codec->codec_id);
}
const std::string& VideoDecoder::error() const {
    return s_->error;
}

// Has to be called before decoding can start again after the end. If the usual seek fails, the
// second form accepts any position up to the start timestamp.
bool VideoDecoder::Rewind() {
    State& s = *s_;
    int rc = av_seek_frame(s.format, s.stream, s.startPts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
        rc = avformat_seek_file(s.format, s.stream, std::numeric_limits<std::int64_t>::min(), s.startPts,
                                s.startPts, 0);
    if (rc < 0) {
        s.error = "cannot go back to the start (" + AvError(rc) + ")";
        return false;
    }
    // Drops pictures still held from before the seek and takes the decoder out of its end state,
    // in which it would accept no packets.
    avcodec_flush_buffers(s.codec);
    s.inputEnded = false;
    s.lastTime = -1;
    s.error.clear();
    return true;
}

// Returns false both at the end and on failure; error() is empty at the end and holds the reason
// otherwise. The decoder is asked for a picture first and fed a packet when it wants more, as one
// packet need not yield exactly one picture.
bool VideoDecoder::DecodeNext(VideoFrame& out) {
    State& s = *s_;
    for (;;) {
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) break;
        if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && s.inputEnded)) {
            s.error.clear();
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            s.error = "decoding failed (" + AvError(rc) + ")";
            return false;
        }
        rc = av_read_frame(s.format, s.packet);
        if (rc == AVERROR_EOF) {
            // A null packet starts draining: pictures the decoder has held back for reordering
            // still come out in the next rounds.
            avcodec_send_packet(s.codec, nullptr);
            s.inputEnded = true;
            continue;
        }
        if (rc < 0) {
            s.error = "read failed (" + AvError(rc) + ")";
            return false;
        }
        if (s.packet->stream_index != s.stream) {
            av_packet_unref(s.packet);
            continue;
        }
        rc = avcodec_send_packet(s.codec, s.packet);
        // The decoder holds its own reference to the data if it needs one, so ours is dropped
        // whether or not sending worked.
        av_packet_unref(s.packet);
        if (rc < 0) {
            s.error = "decoding failed (" + AvError(rc) + ")";
            return false;
        }
    }

    AVFrame* f = s.frame;
    const int w = f->width, h = f->height;
    // Checked again for each picture, because a stream can change its size midway.
    bool ok = w > 0 && h > 0 && w <= s.limits.maxWidth && h <= s.limits.maxHeight;
    // The caller's buffer is reused as long as the size stays the same.
    if (ok && (out.width != w || out.height != h || !out.pixels)) ok = out.Resize(w, h);
    if (ok) {
        // Returns the same converter while size and pixel format match, and otherwise replaces it.
        s.scaler = sws_getCachedContext(s.scaler, w, h, static_cast<AVPixelFormat>(f->format), w, h,
                                        AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        ok = s.scaler != nullptr;
    }
    if (!ok) {
        av_frame_unref(f);
        s.error = "unsupported picture " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    std::uint8_t* dst[4] = {out.pixels, nullptr, nullptr, nullptr};
    int dstStride[4] = {out.pitch, 0, 0, 0};
    sws_scale(s.scaler, f->data, f->linesize, 0, h, dst, dstStride);
    std::int64_t pts = f->best_effort_timestamp;
    // With a start of 2000 and a time base of 1/1000, timestamp 5000 becomes 3.0 s. Without a
    // timestamp, the picture follows the last one by a frame step.
    double t =
        pts != AV_NOPTS_VALUE ? static_cast<double>(pts - s.startPts) * s.timeBase : s.lastTime + s.frameStep;
    // After a picture at 1.0 s, one stamped 0.98 s with a step of 0.04 s is moved to 1.04 s.
    if (s.lastTime >= 0 && t <= s.lastTime) t = s.lastTime + s.frameStep;  // never goes back
    // A first picture without a timestamp would come out below 0, as lastTime is still -1; it is
    // placed at 0.
    out.time = std::max(t, 0.0);
    s.lastTime = out.time;
    av_frame_unref(f);
    return true;
}

}  // namespace engine

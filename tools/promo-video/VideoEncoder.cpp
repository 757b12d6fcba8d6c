/*
 * Encodes RGBA pictures into a video file through FFmpeg. Create builds the container, stream,
 * encoder and frames in the order FFmpeg needs and keeps them in a State that frees them. AddFrame
 * copies a picture into an owned frame, converts it to the encoder's YUV format, numbers it and
 * passes it to Push, which writes the packets that are ready. Finish drains the encoder and
 * completes the file, after which AddFrame refuses pictures.
 */
#include "tools/promo-video/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace promovideo {

namespace {
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
}  // namespace

struct VideoEncoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* rgba = nullptr;
    AVFrame* yuv = nullptr;
    AVPacket* packet = nullptr;
    // Timestamp of the next picture, in ticks of one frame.
    std::int64_t next = 0;
    bool finished = false;
    std::string error;

    // The FFmpeg free calls accept null, so this also clears a State that Create gave up on
    // halfway. The stream belongs to the format context and goes with it. After a good Finish pb
    // is null, so the file is not closed twice.
    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&rgba);
        av_frame_free(&yuv);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a picture (nullptr: the end) and writes every packet that comes out.
    bool Push(AVFrame* frame) {
        int rc = avcodec_send_frame(codec, frame);
        if (rc < 0) {
            error = "encoding failed: " + AvError(rc);
            return false;
        }
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more pictures before it gives another packet, EOF
            // that it is drained after the null frame; neither is a failure.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                error = "encoding failed: " + AvError(rc);
                return false;
            }
            // Writing the header may change the stream's time base. With milliseconds there,
            // picture 3 at 30 frames a second goes from 3 to 100.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, ready for the
            // next receive.
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) {
                error = "writing failed: " + AvError(rc);
                return false;
            }
        }
    }
};

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : s_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const std::string& path, const EncoderOptions& o,
                                                   std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<VideoEncoder> {
        if (error) *error = why;
        return nullptr;
    };
    // YUV 4:2:0 keeps colour at half the width and height, hence the even size.
    if (o.width <= 0 || o.height <= 0 || o.width % 2 || o.height % 2 || o.framesPerSecond <= 0)
        return fail("the size must be even and positive, the frame rate positive");
    // Only ever lowers FFmpeg's process-wide log level; a quieter setting stays.
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    auto s = std::make_unique<State>();
    int rc = avformat_alloc_output_context2(&s->format, nullptr, o.container.c_str(), path.c_str());
    if (rc < 0 || !s->format) return fail("unknown container '" + o.container + "'");
    const AVCodec* encoder = avcodec_find_encoder_by_name(o.codec.c_str());
    if (!encoder) return fail("no encoder '" + o.codec + "'");
    s->stream = avformat_new_stream(s->format, nullptr);
    s->codec = avcodec_alloc_context3(encoder);
    if (!s->stream || !s->codec) return fail("out of memory");
    AVCodecContext* c = s->codec;
    c->width = o.width;
    c->height = o.height;
    // One tick is one frame, so a plain picture count serves as timestamp: at 30 frames a second,
    // picture 45 shows at 1.5 s.
    c->time_base = AVRational{1, o.framesPerSecond};
    c->framerate = AVRational{o.framesPerSecond, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    if (encoder->id == AV_CODEC_ID_MJPEG) c->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // Key frames at most two seconds apart, 60 pictures at 30 a second.
    c->gop_size = o.framesPerSecond * 2;
    c->bit_rate = o.bitRate;
    c->thread_count = 2;
    if (o.codec == "libvpx" || o.codec == "libvpx-vp9") {
        // Quick encoding with a fair picture: good quality at its fastest setting.
        av_opt_set(c->priv_data, "deadline", "good", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 5, 0);
    } else if (o.codec == "libx264") {
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
    }
    // Some containers, MP4 among them, keep the codec headers in the file header; the encoder must
    // know before it is opened.
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(c, encoder, nullptr)) < 0)
        return fail("the encoder cannot start: " + AvError(rc));
    // Copied after opening, because the encoder fills in its header data then.
    if ((rc = avcodec_parameters_from_context(s->stream->codecpar, c)) < 0) return fail(AvError(rc));
    s->stream->time_base = c->time_base;
    s->stream->avg_frame_rate = c->framerate;
    if ((rc = avio_open(&s->format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot write '" + path + "': " + AvError(rc));
    if ((rc = avformat_write_header(s->format, nullptr)) < 0)
        return fail("cannot write the header: " + AvError(rc));

    s->rgba = av_frame_alloc();
    s->yuv = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->rgba || !s->yuv || !s->packet) return fail("out of memory");
    s->rgba->format = AV_PIX_FMT_RGBA;
    s->rgba->width = o.width;
    s->rgba->height = o.height;
    s->yuv->format = c->pix_fmt;
    s->yuv->width = o.width;
    s->yuv->height = o.height;
    if (av_frame_get_buffer(s->rgba, 0) < 0 || av_frame_get_buffer(s->yuv, 0) < 0)
        return fail("out of memory");
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(s)));
}

bool VideoEncoder::AddFrame(const std::uint8_t* rgba, int pitch) {
    return AddFrame(rgba, pitch, s_->codec->width, s_->codec->height);
}

bool VideoEncoder::AddFrame(const std::uint8_t* rgba, int pitch, int sourceWidth, int sourceHeight) {
    State& s = *s_;
    // Refused arguments return false without setting an error text.
    if (s.finished || !rgba || sourceWidth <= 0 || sourceHeight <= 0 || pitch < sourceWidth * 4) return false;
    // Unref also resets format and size, so they are set again before the new buffer is allocated.
    if (s.rgba->width != sourceWidth || s.rgba->height != sourceHeight) {
        av_frame_unref(s.rgba);
        s.rgba->format = AV_PIX_FMT_RGBA;
        s.rgba->width = sourceWidth;
        s.rgba->height = sourceHeight;
        if (av_frame_get_buffer(s.rgba, 0) < 0) {
            s.error = "out of memory";
            return false;
        }
    }
    // The encoder may still hold a reference to an earlier picture; this gives the frame a fresh
    // buffer then, so the queued one is not overwritten.
    if (av_frame_make_writable(s.rgba) < 0 || av_frame_make_writable(s.yuv) < 0) {
        s.error = "out of memory";
        return false;
    }
    // Returns the same converter while the sizes match and otherwise frees it and makes another,
    // so the result must be stored back.
    s.scaler =
        sws_getCachedContext(s.scaler, sourceWidth, sourceHeight, AV_PIX_FMT_RGBA, s.codec->width,
                             s.codec->height, s.codec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!s.scaler) {
        s.error = "no pixel converter";
        return false;
    }
    // Into a padded frame of our own first: the converter reads past the end of tight rows.
    const int rowBytes = sourceWidth * 4;
    // Copied row by row because the caller's pitch and the frame's linesize can differ.
    for (int y = 0; y < sourceHeight; ++y)
        std::memcpy(s.rgba->data[0] + static_cast<std::ptrdiff_t>(y) * s.rgba->linesize[0],
                    rgba + static_cast<std::ptrdiff_t>(y) * pitch, static_cast<size_t>(rowBytes));
    sws_scale(s.scaler, s.rgba->data, s.rgba->linesize, 0, sourceHeight, s.yuv->data, s.yuv->linesize);
    s.yuv->pts = s.next++;
    return s.Push(s.yuv);
}

bool VideoEncoder::Finish() {
    State& s = *s_;
    if (s.finished) return s.error.empty();
    // Set before the flush, because an encoder that was sent the end takes no more pictures; a
    // repeated call just reports the first outcome.
    s.finished = true;
    if (!s.Push(nullptr)) return false;
    int rc = av_write_trailer(s.format);
    if (rc < 0) {
        s.error = "cannot write the trailer: " + AvError(rc);
        return false;
    }
    // Buffered bytes may be written only now, so a full disk can show up here.
    if ((rc = avio_closep(&s.format->pb)) < 0) {
        s.error = "cannot close the file: " + AvError(rc);
        return false;
    }
    return true;
}

int VideoEncoder::framesWritten() const {
    return static_cast<int>(s_->next);
}

const std::string& VideoEncoder::error() const {
    return s_->error;
}

}  // namespace promovideo

#include "video_writer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "rgba_to_yuv.h"

namespace morux {
namespace {

// How long one blocking call into the network or the disk may take before the
// writer gives up on it: a receiver that went away must not hold the caller
// (the recorder's worker thread) for ever.
constexpr std::chrono::seconds kIoDeadline{5};

std::string averrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool isUrl(const std::string &target) { return target.find("://") != std::string::npos; }

std::string lowerExtension(const std::string &target) {
    const auto dot = target.rfind('.');
    const auto slash = target.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = target.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The container for a target: by the file's extension, or by the URL's
// scheme (FLV for RTMP, MPEG-TS for the rest). Returns nullptr with *cause
// set when there is none.
const AVOutputFormat *containerFor(const std::string &target, std::string *cause) {
    if (isUrl(target)) {
        if (!avio_find_protocol_name(target.c_str())) {
            *cause = "unknown or unsupported URL scheme";
            return nullptr;
        }
        const bool rtmp = target.rfind("rtmp", 0) == 0;
        return av_guess_format(rtmp ? "flv" : "mpegts", nullptr, nullptr);
    }
    const std::string ext = lowerExtension(target);
    const char *name = nullptr;
    if (ext == "mp4" || ext == "m4v" || ext == "mov") name = "mp4";
    else if (ext == "mkv") name = "matroska";
    else if (ext == "ts") name = "mpegts";
    if (name) return av_guess_format(name, nullptr, nullptr);
    const AVOutputFormat *guessed = ext.empty() ? nullptr : av_guess_format(nullptr, target.c_str(), nullptr);
    if (!guessed) *cause = "no container for the file extension '" + ext + "' (use .mp4, .mkv or .ts)";
    return guessed;
}

// "h264" means libx264 where this FFmpeg has it; any other name is an encoder
// name ("ffv1", "utvideo") or a codec name ("hevc") of this FFmpeg.
const AVCodec *encoderFor(const std::string &name) {
    if (name == "h264" || name.empty()) {
        if (const AVCodec *x264 = avcodec_find_encoder_by_name("libx264")) return x264;
        return avcodec_find_encoder(AV_CODEC_ID_H264);
    }
    if (const AVCodec *byName = avcodec_find_encoder_by_name(name.c_str())) return byName;
    if (const AVCodecDescriptor *descriptor = avcodec_descriptor_get_by_name(name.c_str()))
        return avcodec_find_encoder(descriptor->id);
    return nullptr;
}

// The encoder's picture format closest to RGBA; H.264 keeps 4:2:0 so every
// player shows it.
AVPixelFormat pixelFormatFor(const AVCodec *codec) {
    if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
    if (codec->id == AV_CODEC_ID_H264) {
        for (const AVPixelFormat *f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            if (*f == AV_PIX_FMT_YUV420P) return *f;
    }
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_RGBA, 1, nullptr);
}

}  // namespace

PictureLayout cheapestLayoutFor(const std::string &codec) {
    const AVCodec *encoder = encoderFor(codec);
    return encoder && pixelFormatFor(encoder) == AV_PIX_FMT_YUV420P ? PictureLayout::Yuv420pPlanes
                                                                    : PictureLayout::RgbaBottomUp;
}

namespace {

class FfmpegVideoWriter final : public VideoWriter {
public:
    explicit FfmpegVideoWriter(const VideoWriterOptions &options) : options_(options) {}

    ~FfmpegVideoWriter() override {
        std::string ignored;
        finish(&ignored);
        sws_freeContext(scaler_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&encoder_);
        if (muxer_) {
            if (!(muxer_->oformat->flags & AVFMT_NOFILE)) avio_closep(&muxer_->pb);
            avformat_free_context(muxer_);
        }
    }

    bool openAll(std::string *error) {
        std::string cause;
        const AVOutputFormat *container = containerFor(options_.target, &cause);
        if (!container) return fail(cause, error);
        const AVCodec *codec = encoderFor(options_.codec);
        if (!codec) return fail("unknown codec '" + options_.codec + "'", error);
        if (options_.width <= 0 || options_.height <= 0)
            return fail("picture size " + std::to_string(options_.width) + "x" + std::to_string(options_.height) +
                            " is not positive",
                        error);
        if (avformat_alloc_output_context2(&muxer_, container, nullptr, options_.target.c_str()) < 0 || !muxer_)
            return fail("cannot set up the container", error);
        muxer_->interrupt_callback = {&FfmpegVideoWriter::interrupted, this};
        // Every packet goes to the file or the network when it is written,
        // not when the I/O buffer fills: what a crash leaves is what was
        // written.
        muxer_->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        if (!openEncoder(codec, error)) return false;

        AVStream *stream = avformat_new_stream(muxer_, nullptr);
        if (!stream) return fail("cannot add the video stream", error);
        stream->time_base = encoder_->time_base;
        stream->avg_frame_rate = encoder_->framerate;
        avcodec_parameters_from_context(stream->codecpar, encoder_);
        stream_ = stream;

        if (!(container->flags & AVFMT_NOFILE)) {
            AVDictionary *ioOptions = nullptr;
            if (options_.target.rfind("udp://", 0) == 0 && options_.target.find("pkt_size") == std::string::npos)
                av_dict_set(&ioOptions, "pkt_size", "1316", 0);  // seven MPEG-TS packets per datagram
            armDeadline();
            const int opened = avio_open2(&muxer_->pb, options_.target.c_str(), AVIO_FLAG_WRITE,
                                          &muxer_->interrupt_callback, &ioOptions);
            av_dict_free(&ioOptions);
            if (opened < 0) return fail("cannot open for writing: " + averrorText(opened), error);
        }
        AVDictionary *muxOptions = nullptr;
        // A fragment per key frame (one a second): a crash loses at most the
        // fragment being written, and the file plays without its trailer.
        if (std::strcmp(container->name, "mp4") == 0)
            av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        if (std::strcmp(container->name, "matroska") == 0)
            av_dict_set(&muxOptions, "cluster_time_limit", "1000", 0);
        armDeadline();
        const int header = avformat_write_header(muxer_, &muxOptions);
        av_dict_free(&muxOptions);
        if (header < 0) return fail("cannot write the container header: " + averrorText(header), error);
        headerWritten_ = true;
        return true;
    }

    bool write(const uint8_t *picture, int64_t ptsMicros, std::string *error) override {
        if (broken_) return fail("the output failed earlier", error);
        if (finished_) return fail("write after finish", error);
        const int made = av_frame_make_writable(frame_);
        if (made < 0) return broken(fail("cannot reuse the picture buffer: " + averrorText(made), error));
        const int width = options_.width, height = options_.height;
        if (options_.layout == PictureLayout::Yuv420pPlanes) {
            // Converted already: the planes are copied as they are (the
            // encoder wants a picture of its own to keep).
            const uint8_t *chroma = picture + size_t(width) * size_t(height);
            av_image_copy_plane(frame_->data[0], frame_->linesize[0], picture, width, width, height);
            av_image_copy_plane(frame_->data[1], frame_->linesize[1], chroma, width, width / 2, height / 2);
            av_image_copy_plane(frame_->data[2], frame_->linesize[2], chroma + width / 2, width, width / 2, height / 2);
        } else if (encoder_->pix_fmt == AV_PIX_FMT_YUV420P) {
            // Several times faster than swscale's exact conversion
            // (bench/README.md, row 14), within a code or two of it.
            rgbaBottomUpToYuv420p(picture, width, height, frame_->data[0], frame_->linesize[0], frame_->data[1],
                                  frame_->linesize[1], frame_->data[2], frame_->linesize[2]);
        } else {
            // Bottom-up rows: start at the last row and step backwards, so
            // the picture is turned the right way up in the same pass as the
            // conversion.
            const int stride = width * 4;
            const uint8_t *source[1] = {picture + size_t(height - 1) * size_t(stride)};
            const int sourceStride[1] = {-stride};
            sws_scale(scaler_, source, sourceStride, 0, height, frame_->data, frame_->linesize);
        }

        int64_t pts = av_rescale_q(ptsMicros, AVRational{1, 1000000}, encoder_->time_base);
        if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) pts = lastPts_ + 1;  // two pictures closer than a tick
        lastPts_ = pts;
        frame_->pts = pts;
        // A key frame at least every second of the pictures' own time, also
        // when the show runs slower than the frame-rate hint: each starts an
        // MP4 fragment (and may close an MKV cluster), so a crash loses at
        // most about a second.
        const int64_t keyEvery = av_rescale_q(1000000, AVRational{1, 1000000}, encoder_->time_base);
        const bool keyDue = lastKeyPts_ == AV_NOPTS_VALUE || pts - lastKeyPts_ >= keyEvery;
        frame_->pict_type = keyDue ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        return encode(frame_, error);
    }

    bool finish(std::string *error) override {
        if (finished_) return !broken_;
        finished_ = true;
        if (broken_) fail("the output failed earlier", error);
        if (!headerWritten_) return false;
        bool ok = broken_ || encode(nullptr, error);
        armDeadline();
        const int trailer = av_write_trailer(muxer_);
        if (trailer < 0 && !broken_) ok = fail("cannot write the container trailer: " + averrorText(trailer), error);
        if (!(muxer_->oformat->flags & AVFMT_NOFILE)) {
            const int ioError = muxer_->pb ? muxer_->pb->error : 0;
            avio_closep(&muxer_->pb);
            if (ioError < 0 && !broken_) ok = fail("cannot write: " + averrorText(ioError), error);
        }
        return ok && !broken_;
    }

private:
    bool openEncoder(const AVCodec *codec, std::string *error) {
        encoder_ = avcodec_alloc_context3(codec);
        if (!encoder_) return fail("cannot set up the encoder", error);
        const int fps = std::max(1, options_.frameRateHint);
        encoder_->width = options_.width;
        encoder_->height = options_.height;
        encoder_->pix_fmt = pixelFormatFor(codec);
        if (options_.layout == PictureLayout::Yuv420pPlanes && encoder_->pix_fmt != AV_PIX_FMT_YUV420P)
            return fail(std::string(codec->name) + " takes " + av_get_pix_fmt_name(encoder_->pix_fmt) +
                            ", not the yuv420p planes",
                        error);
        if (encoder_->pix_fmt == AV_PIX_FMT_YUV420P) {
            // What libyuv and the GPU pass both make: BT.601 at
            // limited range. Said in the file, so players do not guess
            // BT.709 for an HD picture and shift its colours.
            encoder_->colorspace = AVCOL_SPC_SMPTE170M;
            encoder_->color_range = AVCOL_RANGE_MPEG;
        }
        // A thousand ticks a frame: pictures at k / fps land on whole ticks
        // (an even frame rate), and live pictures at their real times keep
        // their spacing (variable frame rate) to a thousandth of a frame.
        encoder_->time_base = AVRational{1, fps * 1000};
        encoder_->framerate = AVRational{fps, 1};
        encoder_->gop_size = fps;  // a key frame, so a fragment, every second
        encoder_->thread_count = 0;
        if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *codecOptions = nullptr;
        if (std::strcmp(codec->name, "libx264") == 0) {
            // Fast enough for 1080p beside the show on two cores; zerolatency
            // gives a packet per picture (no look-ahead, no B-frames), so the
            // encoder holds no pictures back for a crash or a stream to lose.
            av_dict_set(&codecOptions, "preset", options_.live ? "ultrafast" : "superfast", 0);
            av_dict_set(&codecOptions, "tune", "zerolatency", 0);
            av_dict_set(&codecOptions, "crf", "20", 0);
        }
        if (codec->id == AV_CODEC_ID_MJPEG) {
            encoder_->flags |= AV_CODEC_FLAG_QSCALE;
            encoder_->global_quality = FF_QP2LAMBDA * 2;  // visually lossless
        }
        // Subsampled chroma needs whole chroma samples; say so here rather
        // than let the encoder refuse (x264 then also leaks its settings).
        const AVPixFmtDescriptor *layout = av_pix_fmt_desc_get(encoder_->pix_fmt);
        const int across = 1 << layout->log2_chroma_w, down = 1 << layout->log2_chroma_h;
        if (options_.width % across != 0 || options_.height % down != 0) {
            av_dict_free(&codecOptions);
            return fail(std::string(codec->name) + " in " + layout->name + " needs a picture size divisible by " +
                            std::to_string(across) + " across and " + std::to_string(down) + " down, not " +
                            std::to_string(options_.width) + "x" + std::to_string(options_.height),
                        error);
        }
        const int opened = avcodec_open2(encoder_, codec, &codecOptions);
        av_dict_free(&codecOptions);
        if (opened < 0)
            return fail(std::string("cannot open the encoder ") + codec->name + " at " +
                            std::to_string(options_.width) + "x" + std::to_string(options_.height) + " " +
                            av_get_pix_fmt_name(encoder_->pix_fmt) + ": " + averrorText(opened),
                        error);

        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) return fail("out of memory", error);
        frame_->format = encoder_->pix_fmt;
        frame_->width = options_.width;
        frame_->height = options_.height;
        if (av_frame_get_buffer(frame_, 0) < 0) return fail("out of memory for the picture", error);
        // 4:2:0 is made by libyuv (write) or arrives made; swscale for the rest.
        if (encoder_->pix_fmt == AV_PIX_FMT_YUV420P) return true;
        scaler_ = sws_getContext(options_.width, options_.height, AV_PIX_FMT_RGBA, options_.width, options_.height,
                                 encoder_->pix_fmt, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                                 nullptr);
        if (!scaler_)
            return fail(std::string("no conversion from RGBA to ") + av_get_pix_fmt_name(encoder_->pix_fmt), error);
        return true;
    }

    // Sends one picture (nullptr drains) and writes every packet it yields.
    bool encode(AVFrame *picture, std::string *error) {
        const int sent = avcodec_send_frame(encoder_, picture);
        if (sent < 0 && sent != AVERROR_EOF) return broken(fail("encoder refused a picture: " + averrorText(sent), error));
        for (;;) {
            const int received = avcodec_receive_packet(encoder_, packet_);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
            if (received < 0) return broken(fail("encoder failed: " + averrorText(received), error));
            if (packet_->flags & AV_PKT_FLAG_KEY) lastKeyPts_ = packet_->pts;
            av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            armDeadline();
            const int written = av_interleaved_write_frame(muxer_, packet_);
            if (written < 0) return broken(fail("cannot write: " + averrorText(written), error));
            if (muxer_->pb && muxer_->pb->error < 0)
                return broken(fail("cannot write: " + averrorText(muxer_->pb->error), error));
        }
        return true;
    }

    void armDeadline() { deadline_ = std::chrono::steady_clock::now() + kIoDeadline; }

    static int interrupted(void *self) {
        return std::chrono::steady_clock::now() > static_cast<FfmpegVideoWriter *>(self)->deadline_ ? 1 : 0;
    }

    bool fail(const std::string &cause, std::string *error) const {
        if (error) *error = "video output " + options_.target + ": " + cause;
        return false;
    }

    bool broken(bool result) {
        broken_ = true;
        return result;
    }

    VideoWriterOptions options_;
    AVFormatContext *muxer_ = nullptr;
    AVCodecContext *encoder_ = nullptr;
    AVStream *stream_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
    SwsContext *scaler_ = nullptr;
    int64_t lastPts_ = AV_NOPTS_VALUE;
    int64_t lastKeyPts_ = AV_NOPTS_VALUE;  // the last key frame out of the encoder, encoder time base
    std::chrono::steady_clock::time_point deadline_{};
    bool headerWritten_ = false;
    bool finished_ = false;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<VideoWriter> VideoWriter::open(const VideoWriterOptions &options, std::string *error) {
    static std::once_flag networkReady;
    std::call_once(networkReady, [] {
        avformat_network_init();
        // The encoders' banners (x264 prints its settings at each open) would
        // bury morux's own console lines; warnings and errors still show.
        if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);
    });
    auto writer = std::make_unique<FfmpegVideoWriter>(options);
    if (!writer->openAll(error)) return nullptr;
    return writer;
}

}  // namespace morux

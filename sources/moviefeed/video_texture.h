// One movie file of a texture slot, decoded with FFmpeg: opens the file, prepares
// its video stream and brings the picture for a running time into an RGBA
// buffer, looping to the start when the stream ends.
//
// Threads: every public member is called from one thread (the frame loop's).
// A decoded movie (not HAP blocks) decodes on a thread of its own once
// startDecoding is called: it keeps a few pictures decoded ahead of the
// running time, so that the frame loop only takes them and converts them;
// update waits for it when the picture due is not decoded yet.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "hap_frame.h"
#include "picture_orientation.h"

namespace morux {

class CVideoTexture {
public:
    CVideoTexture() = default;
    CVideoTexture(const CVideoTexture &) = delete;
    CVideoTexture &operator=(const CVideoTexture &) = delete;
    // Stops the decoding thread before the decoder goes.
    ~CVideoTexture();

    // Opens the file and finds its video stream; false, with the reason
    // printed, when FFmpeg cannot open it or it holds no video stream.
    bool open(const char *path);
    // Prepares the decoder. When that fails (the reason is printed) the movie
    // has no pictures: size 0, and update changes nothing.
    void restore();

    // The picture's size as displayed (after the stream's display matrix
    // turned it upright) once restored, else 0.
    int width() const { return orientation_.displayedWidth(width_, height_); }
    int height() const { return orientation_.displayedHeight(width_, height_); }

    // Chooses to deliver the stream's S3TC blocks as they are, into a texture
    // of textureWidth x textureHeight (padding mirrored), when the stream is
    // HAP, HAP Alpha or HAP Q, offered holds the layout's bit (1 << MORU_PIXEL_LAYOUT_*),
    // the picture is upright and both its sides are multiples of 4. Answers the
    // layout (MORU_PIXEL_LAYOUT_RGBA when it keeps decoding to RGBA).
    int chooseBlocks(int offered, int textureWidth, int textureHeight);
    // The bytes of the texture's blocks in the chosen layout (0 for RGBA).
    size_t textureBlockBytes() const;

    // Starts the decoding thread of a decoded movie (after restore and
    // chooseBlocks; HAP blocks are read by update itself). False, with the
    // reason printed, when the thread cannot start: the movie has no pictures.
    bool startDecoding();
    // Starts the movie from the beginning.
    void play();
    // Advances the running time by frameTime seconds and writes the picture
    // for that time into target (width() x height() RGBA, rows top first,
    // upright). When the
    // stream ends before that time the movie starts again in the same call.
    void update(float frameTime, uint8_t *target);

    // Pictures written into the target so far (counts on across loops).
    int32_t picturesShown() const { return picturesShown_; }
    // Pictures that became due and were replaced by a later one in the same
    // update, so never shown: late for the display pass their time fell in.
    int64_t picturesPassedOver() const { return picturesPassedOver_; }
    int64_t updates() const { return updates_; }
    const std::string &path() const { return path_; }

private:
    struct FormatCloser {
        void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
    };
    struct CodecFreer {
        void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
    };
    struct FrameFreer {
        void operator()(AVFrame *frame) const { av_frame_free(&frame); }
    };
    struct PacketFreer {
        void operator()(AVPacket *packet) const { av_packet_free(&packet); }
    };
    struct ScalerFreer {
        void operator()(SwsContext *context) const { sws_freeContext(context); }
    };

    // Starts the running time and the pictures from the beginning; the file
    // is sought by whoever reads it (update for HAP blocks, else the thread).
    void rewind();
    // Seeks the file to the first picture and empties the decoder.
    void seekToStart();
    // The decoding thread: decodes pictures into ahead_ while there is room.
    void decodeAhead();
    // The decoding thread: the packet's picture and the one after it are both
    // due at the running time update last asked for, in the same lap, so the
    // picture will be passed over.
    bool passedOverForSureAhead(const AVPacket &packet);
    // Stops and joins the decoding thread.
    void stopDecoding();
    bool prepared() const { return width_ > 0; }
    // The decoder for the stream: one that keeps the picture's alpha where
    // FFmpeg's default decoder drops it.
    const AVCodec *decoderFor(const AVCodecParameters &parameters) const;
    // The decode time of the stream's first video packet (stream time base).
    int64_t firstPacketDecodeTime();
    // Brings the next picture into upcoming_ (from the decoding thread, or the
    // next packet for HAP blocks); false at the end of the stream.
    bool decodeNext();
    // The decoding thread: decodes the next picture into picture, with its
    // time in *time; false at the end of the stream.
    bool decodePicture(AVFrame &picture, int64_t *time);
    // Feeds the decoder one more packet of the video stream (or the flush
    // request at the end of the input); false when nothing is left to feed.
    bool feedDecoder();
    // The stream time (stream time base) of a running time.
    int64_t streamTimeOf(int64_t ticks) const;
    // Sets up the scaler for the picture's size, format and colours unless it
    // already is; false when swscale cannot convert them.
    bool prepareScaler(const AVFrame &picture);
    // Writes the picture into target as RGBA at the movie's size.
    void convert(const AVFrame &picture, uint8_t *target);
    // Adds the pictures between the last shown and the one shown now.
    void countPassedOver();
    // Reads the next packet of the video stream into upcomingPacket_ (the
    // blocks path: HAP packets are whole pictures); false at the end.
    bool readNextPacket();
    // Unpacks the shown packet's blocks into target with the padding mirrored.
    void unpackBlocks(uint8_t *target);

    // What the scaler converts from.
    struct ScalerInput {
        int width = 0, height = 0, format = -1, colorspace = -1, range = -1;
        bool operator==(const ScalerInput &other) const
        {
            return width == other.width && height == other.height && format == other.format &&
                   colorspace == other.colorspace && range == other.range;
        }
    };

    std::string path_;
    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecFreer> codec_;
    std::unique_ptr<AVPacket, PacketFreer> packet_;
    std::unique_ptr<AVFrame, FrameFreer> shown_;
    std::unique_ptr<AVFrame, FrameFreer> upcoming_;
    std::unique_ptr<SwsContext, ScalerFreer> scaler_;
    // The blocks path: packets instead of decoded pictures, the picture's
    // blocks as unpacked, and how they are placed into the texture.
    HapBlocks blocks_ = HapBlocks::kNone;
    std::unique_ptr<AVPacket, PacketFreer> shownPacket_;
    std::unique_ptr<AVPacket, PacketFreer> upcomingPacket_;
    std::vector<uint8_t> pictureBlocks_;
    std::unique_ptr<BlockMirror> mirror_;
    size_t textureBlockBytes_ = 0;
    bool damagedPacketReported_ = false;
    AVStream *stream_ = nullptr;

    // The decoded picture's size.
    int width_ = 0;
    int height_ = 0;
    PictureOrientation orientation_;
    // The decoded picture as RGBA before it is turned upright (empty when it
    // is upright already); allocated once, when the movie is opened.
    std::vector<uint8_t> decoded_;
    // Frame time summed since the start, in 100-nanosecond units; 64 bits so
    // that it never wraps.
    int64_t runningTime_ = 0;

    // Stream time of the first picture, one picture's duration, and the time
    // at which the last decoded picture stops being shown (stream time base).
    int64_t startTime_ = 0;
    int64_t firstDecodeTime_ = 0;
    int64_t pictureDuration_ = 0;
    int64_t upcomingTime_ = 0;
    int64_t endTime_ = 0;

    ScalerInput scalerInput_;

    // What the decoding thread hands to update, in order: pictures, the end
    // of the stream (after which the thread has sought the start and decodes
    // the next lap), or a lap without any picture (the thread then idles).
    enum class Decoded { kPicture, kEnd, kNoPicture };
    struct DecodedItem {
        Decoded kind = Decoded::kPicture;
        int64_t time = 0;
        std::unique_ptr<AVFrame, FrameFreer> picture;
    };
    // Pictures decoded ahead: enough to cover a frame or two of the loop at
    // 25 to 60 pictures a second without holding much memory (a 720p picture
    // is 1.4 MB in FFmpeg's buffers).
    static constexpr int kDecodedAhead = 3;
    // Shared between update and the decoding thread under mutex_.
    struct Ahead {
        std::mutex mutex;
        std::condition_variable changed;
        std::array<DecodedItem, kDecodedAhead> items;
        int first = 0, count = 0;
        // Raised by play: the thread drops what it decodes and starts over.
        uint64_t generation = 0;
        // The running time update last asked for, and in which lap (laps
        // counted from the last play).
        int64_t dueTime = 0;
        int dueLap = 0;
        bool stopping = false;
    } ahead_;
    std::thread decoder_;
    // Update's lap (the thread's is its own).
    int lap_ = 0;
    // The thread's own: the picture it decodes into, and its time's fallback.
    std::unique_ptr<AVFrame, FrameFreer> decoding_;
    int64_t decodedTime_ = 0;
    int decoderLap_ = 0;
    bool decoderPictureInLap_ = false;

    bool upcomingReady_ = false;
    bool flushSent_ = false;
    bool streamEnded_ = false;
    bool awaitingFirstPicture_ = true;
    bool decodedSinceRewind_ = false;
    // A whole pass from the start to the end gave no picture: update stops
    // reading the file.
    bool undecodable_ = false;

    int64_t shownTime_ = 0;
    int64_t previousShownTime_ = 0;
    int32_t picturesShown_ = 0;
    int64_t picturesPassedOver_ = 0;
    int64_t updates_ = 0;
};

}  // namespace morux

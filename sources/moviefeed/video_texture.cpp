#include "video_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "moruPixelFrame.h"

namespace morux {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr AVRational kTickTimeBase{1, static_cast<int>(kTicksPerSecond)};
constexpr int kRgbaBytes = 4;

}  // namespace

CVideoTexture::~CVideoTexture() { stopDecoding(); }

bool CVideoTexture::open(const char *path)
{
    path_ = path;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0) {
        std::printf("avformat_open_input(file)\n");
        return false;
    }
    format_.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0) {
        std::printf("avformat_find_stream_info(file)\n");
        return false;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        std::printf("av_find_best_stream(primary video stream) is fail!!\n");
        return false;
    }
    stream_ = format->streams[index];
    return true;
}

void CVideoTexture::restore()
{
    std::printf("CVideoTexture::Restore start....\n");
    const AVCodecParameters &parameters = *stream_->codecpar;
    const AVCodec *decoder = decoderFor(parameters);
    if (!decoder) {
        std::printf("avcodec_find_decoder(primary video stream) is fail!!\n");
        return;
    }
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), &parameters) < 0) {
        std::printf("avcodec_parameters_to_context(primary video stream) is fail!!\n");
        return;
    }
    codec_->pkt_timebase = stream_->time_base;
    // As many decoding threads as the machine has cores, as ffmpeg's own
    // decode, besides the movie's own thread (startDecoding): one thread a
    // movie was tried and, with four movies on a busy two-core machine, gave
    // the frame loop about half the frame rate (bench/README.md, row 2).
    codec_->thread_count = 0;
    if (avcodec_open2(codec_.get(), decoder, nullptr) < 0) {
        std::printf("avcodec_open2(primary video stream) is fail!!\n");
        return;
    }
    if (parameters.width <= 0 || parameters.height <= 0) {
        std::printf("AVCodecParameters has no picture size!!\n");
        return;
    }
    packet_.reset(av_packet_alloc());
    shown_.reset(av_frame_alloc());
    upcoming_.reset(av_frame_alloc());
    if (!packet_ || !shown_ || !upcoming_) {
        std::printf("av_frame_alloc is fail!!\n");
        return;
    }
    startTime_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    const AVRational rate = av_guess_frame_rate(format_.get(), stream_, nullptr);
    pictureDuration_ = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream_->time_base) : 0;
    size_t matrixBytes = 0;
    const uint8_t *matrix = av_stream_get_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, &matrixBytes);
    orientation_ = orientationOfDisplayMatrix(matrixBytes >= 9 * sizeof(int32_t)
                                                  ? reinterpret_cast<const int32_t *>(matrix)
                                                  : nullptr);
    if (!orientation_.upright())
        decoded_.assign(static_cast<size_t>(parameters.width) * static_cast<size_t>(parameters.height) * kRgbaBytes, 0);
    width_ = parameters.width;
    height_ = parameters.height;
    firstDecodeTime_ = firstPacketDecodeTime();
    rewind();
}

// Decoders that reorder pictures (H.264 with B-frames) decode the first
// picture before its display time: the stream's start time is a display time
// and lies behind the first packet's decode time. A rewind seeks to the
// decode time, as demuxers compare decode times, so that it lands on the first
// packet and not past the first keyframe.
int64_t CVideoTexture::firstPacketDecodeTime()
{
    while (av_read_frame(format_.get(), packet_.get()) >= 0) {
        const bool video = packet_->stream_index == stream_->index;
        const int64_t time = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
        av_packet_unref(packet_.get());
        if (video && time != AV_NOPTS_VALUE) return std::min(time, startTime_);
        if (video) break;
    }
    return startTime_;
}

// WebM carries a VP8 or VP9 picture's alpha as a second stream of its own
// beside the picture (alpha_mode 1). FFmpeg's built-in VP8 and VP9 decoders
// drop it; libvpx's decoders keep it.
const AVCodec *CVideoTexture::decoderFor(const AVCodecParameters &parameters) const
{
    const AVDictionaryEntry *alphaMode = av_dict_get(stream_->metadata, "alpha_mode", nullptr, 0);
    const bool alpha = alphaMode && std::strcmp(alphaMode->value, "1") == 0;
    const char *alphaDecoder = parameters.codec_id == AV_CODEC_ID_VP9   ? "libvpx-vp9"
                               : parameters.codec_id == AV_CODEC_ID_VP8 ? "libvpx"
                                                                        : nullptr;
    if (alpha && alphaDecoder) {
        if (const AVCodec *decoder = avcodec_find_decoder_by_name(alphaDecoder)) return decoder;
        std::fprintf(stderr, "moviefeed: %s: FFmpeg has no %s decoder here; the movie plays without its alpha\n",
                     path_.c_str(), alphaDecoder);
    }
    return avcodec_find_decoder(parameters.codec_id);
}

int CVideoTexture::chooseBlocks(int offered, int textureWidth, int textureHeight)
{
    const HapBlocks blocks = prepared() ? hapBlocksOfTag(stream_->codecpar->codec_tag) : HapBlocks::kNone;
    const int layout = blocks == HapBlocks::kDxt1        ? MORU_PIXEL_LAYOUT_DXT1
                       : blocks == HapBlocks::kDxt5      ? MORU_PIXEL_LAYOUT_DXT5
                       : blocks == HapBlocks::kDxt5YCoCg ? MORU_PIXEL_LAYOUT_YCOCG_DXT5
                                                         : MORU_PIXEL_LAYOUT_RGBA;
    if (layout == MORU_PIXEL_LAYOUT_RGBA || (offered & (1 << layout)) == 0 || !orientation_.upright() ||
        width_ % 4 != 0 || height_ % 4 != 0 || textureWidth % 4 != 0 || textureHeight % 4 != 0)
        return MORU_PIXEL_LAYOUT_RGBA;
    shownPacket_.reset(av_packet_alloc());
    upcomingPacket_.reset(av_packet_alloc());
    if (!shownPacket_ || !upcomingPacket_) return MORU_PIXEL_LAYOUT_RGBA;
    blocks_ = blocks;
    const size_t blockBytes = blockBytesOf(blocks);
    pictureBlocks_.assign(static_cast<size_t>(width_ / 4) * static_cast<size_t>(height_ / 4) * blockBytes, 0);
    mirror_ = std::make_unique<BlockMirror>(blocks, width_ / 4, height_ / 4, textureWidth / 4, textureHeight / 4);
    textureBlockBytes_ = static_cast<size_t>(textureWidth / 4) * static_cast<size_t>(textureHeight / 4) * blockBytes;
    std::printf("moviefeed: %s: HAP blocks (%s) uploaded compressed\n", path_.c_str(),
                blocks == HapBlocks::kDxt1 ? "DXT1" : blocks == HapBlocks::kDxt5 ? "DXT5" : "scaled YCoCg DXT5");
    return layout;
}

size_t CVideoTexture::textureBlockBytes() const { return textureBlockBytes_; }

bool CVideoTexture::startDecoding()
{
    if (!prepared() || blocks_ != HapBlocks::kNone || decoder_.joinable()) return true;
    decoding_.reset(av_frame_alloc());
    bool allocated = decoding_ != nullptr;
    for (DecodedItem &item : ahead_.items) {
        item.picture.reset(av_frame_alloc());
        allocated = allocated && item.picture;
    }
    if (!allocated) {
        std::printf("av_frame_alloc is fail!!\n");
        width_ = height_ = 0;
        return false;
    }
    try {
        decoder_ = std::thread(&CVideoTexture::decodeAhead, this);
    } catch (const std::system_error &error) {
        std::fprintf(stderr, "moviefeed: %s: no decoding thread (%s)\n", path_.c_str(), error.what());
        width_ = height_ = 0;
        return false;
    }
    return true;
}

void CVideoTexture::stopDecoding()
{
    if (!decoder_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(ahead_.mutex);
        ahead_.stopping = true;
    }
    ahead_.changed.notify_all();
    decoder_.join();
}

void CVideoTexture::play()
{
    if (!prepared() || undecodable_) return;
    if (decoder_.joinable()) {
        // The thread starts over; what it decoded for the old running time
        // is dropped (the frames' buffers go back to the decoder's pool).
        {
            const std::lock_guard<std::mutex> lock(ahead_.mutex);
            ++ahead_.generation;
            for (DecodedItem &item : ahead_.items) av_frame_unref(item.picture.get());
            ahead_.first = ahead_.count = 0;
            ahead_.dueLap = 0;
            ahead_.dueTime = 0;
        }
        ahead_.changed.notify_all();
        lap_ = 0;
    }
    rewind();
}

void CVideoTexture::update(float frameTime, uint8_t *target)
{
    if (!prepared() || undecodable_) return;
    ++updates_;
    runningTime_ += std::llround(static_cast<double>(frameTime) * kTicksPerSecond);
    bool looped = false;
    bool pictureDue = false;
    for (;;) {
        if (!upcomingReady_ && !decodeNext()) {
            if (!decodedSinceRewind_) {
                // Reading the whole file again in every frame would drag the
                // show down for a slot that stays black anyway.
                std::fprintf(stderr, "moviefeed: %s: no picture decodes from start to end; the slot stays black\n",
                             path_.c_str());
                undecodable_ = true;
                break;
            }
            // The last picture is shown until its own duration has passed.
            if (looped || streamTimeOf(runningTime_) < endTime_) break;
            if (decoder_.joinable()) {
                // Past the end marker: the thread is decoding the next lap.
                {
                    const std::lock_guard<std::mutex> lock(ahead_.mutex);
                    ahead_.first = (ahead_.first + 1) % kDecodedAhead;
                    --ahead_.count;
                }
                ahead_.changed.notify_all();
                ++lap_;
            }
            rewind();
            looped = true;
            continue;
        }
        if (!awaitingFirstPicture_ && upcomingTime_ > streamTimeOf(runningTime_)) break;
        if (blocks_ != HapBlocks::kNone)
            std::swap(shownPacket_, upcomingPacket_);
        else
            std::swap(shown_, upcoming_);
        shownTime_ = upcomingTime_;
        upcomingReady_ = false;
        awaitingFirstPicture_ = false;
        pictureDue = true;
    }
    if (!pictureDue) return;
    countPassedOver();
    if (blocks_ != HapBlocks::kNone)
        unpackBlocks(target);
    else
        convert(*shown_, target);
    ++picturesShown_;
}

// Counted from the pictures' times (a picture's duration apart) rather than
// from the pictures received, since the decoder is told to leave out the
// pictures that will be passed over.
void CVideoTexture::countPassedOver()
{
    if (pictureDuration_ > 0 && shownTime_ > previousShownTime_) {
        const int64_t steps = (shownTime_ - previousShownTime_ + pictureDuration_ / 2) / pictureDuration_;
        if (steps > 1) picturesPassedOver_ += steps - 1;
    }
    previousShownTime_ = shownTime_;
}

bool CVideoTexture::readNextPacket()
{
    if (streamEnded_) return false;
    av_packet_unref(upcomingPacket_.get());
    while (av_read_frame(format_.get(), upcomingPacket_.get()) >= 0) {
        if (upcomingPacket_->stream_index == stream_->index) {
            const int64_t stamp = upcomingPacket_->pts != AV_NOPTS_VALUE ? upcomingPacket_->pts : upcomingPacket_->dts;
            upcomingTime_ = stamp != AV_NOPTS_VALUE ? stamp : upcomingTime_ + pictureDuration_;
            endTime_ = upcomingTime_ + (upcomingPacket_->duration > 0 ? upcomingPacket_->duration : pictureDuration_);
            upcomingReady_ = true;
            decodedSinceRewind_ = true;
            return true;
        }
        av_packet_unref(upcomingPacket_.get());
    }
    streamEnded_ = true;
    return false;
}

// A damaged packet leaves the texture's previous picture (said once).
void CVideoTexture::unpackBlocks(uint8_t *target)
{
    if (!unpackHapFrame(shownPacket_->data, static_cast<size_t>(shownPacket_->size), blocks_, pictureBlocks_.data(),
                        pictureBlocks_.size())) {
        if (!damagedPacketReported_)
            std::fprintf(stderr, "moviefeed: %s: a damaged HAP picture is skipped\n", path_.c_str());
        damagedPacketReported_ = true;
        return;
    }
    mirror_->place(pictureBlocks_.data(), target);
}

void CVideoTexture::rewind()
{
    if (!decoder_.joinable()) seekToStart();
    runningTime_ = 0;
    upcomingTime_ = startTime_ - pictureDuration_;
    previousShownTime_ = upcomingTime_;
    upcomingReady_ = false;
    awaitingFirstPicture_ = true;
    decodedSinceRewind_ = false;
}

void CVideoTexture::seekToStart()
{
    if (av_seek_frame(format_.get(), stream_->index, firstDecodeTime_, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format_.get(), -1, 0, AVSEEK_FLAG_BYTE);
    avcodec_flush_buffers(codec_.get());
    decodedTime_ = startTime_ - pictureDuration_;
    flushSent_ = false;
    streamEnded_ = false;
}

// Waits only when the thread has not decoded the next picture yet (the
// running time jumped, or the machine is too busy for the movie's rate).
bool CVideoTexture::decodeNext()
{
    if (blocks_ != HapBlocks::kNone) return readNextPacket();
    std::unique_lock<std::mutex> lock(ahead_.mutex);
    ahead_.dueTime = streamTimeOf(runningTime_);
    ahead_.dueLap = lap_;
    ahead_.changed.wait(lock, [this] { return ahead_.count > 0; });
    DecodedItem &item = ahead_.items[static_cast<size_t>(ahead_.first)];
    if (item.kind == Decoded::kNoPicture) decodedSinceRewind_ = false;
    // The end stays in place until update passes it (the loop).
    if (item.kind != Decoded::kPicture) return false;
    av_frame_unref(upcoming_.get());
    av_frame_move_ref(upcoming_.get(), item.picture.get());
    upcomingTime_ = item.time;
    ahead_.first = (ahead_.first + 1) % kDecodedAhead;
    --ahead_.count;
    lock.unlock();
    ahead_.changed.notify_all();
    endTime_ = upcomingTime_ + pictureDuration_;
    upcomingReady_ = true;
    decodedSinceRewind_ = true;
    return true;
}

void CVideoTexture::decodeAhead()
{
    std::unique_lock<std::mutex> lock(ahead_.mutex);
    uint64_t generation = ahead_.generation;
    bool idle = false;
    for (;;) {
        ahead_.changed.wait(lock, [&] {
            return ahead_.stopping || generation != ahead_.generation || (!idle && ahead_.count < kDecodedAhead);
        });
        if (ahead_.stopping) return;
        if (generation != ahead_.generation) {
            generation = ahead_.generation;
            decoderLap_ = 0;
            decoderPictureInLap_ = idle = false;
            lock.unlock();
            seekToStart();
            lock.lock();
            continue;
        }
        lock.unlock();
        int64_t time = 0;
        const bool decoded = decodePicture(*decoding_, &time);
        lock.lock();
        if (generation != ahead_.generation) {
            av_frame_unref(decoding_.get());
            continue;
        }
        DecodedItem &item = ahead_.items[static_cast<size_t>((ahead_.first + ahead_.count) % kDecodedAhead)];
        item.kind = decoded ? Decoded::kPicture : decoderPictureInLap_ ? Decoded::kEnd : Decoded::kNoPicture;
        item.time = time;
        if (decoded) av_frame_move_ref(item.picture.get(), decoding_.get());
        ++ahead_.count;
        ahead_.changed.notify_all();
        if (item.kind == Decoded::kNoPicture) idle = true;
        if (item.kind == Decoded::kEnd) {
            lock.unlock();
            seekToStart();
            lock.lock();
            ++decoderLap_;
        }
        decoderPictureInLap_ = decoded;
    }
}

bool CVideoTexture::decodePicture(AVFrame &picture, int64_t *time)
{
    if (streamEnded_) return false;
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), &picture);
        if (received == 0) {
            const int64_t stamp = picture.best_effort_timestamp;
            decodedTime_ = stamp != AV_NOPTS_VALUE ? stamp : decodedTime_ + pictureDuration_;
            *time = decodedTime_;
            return true;
        }
        // Anything but a picture or the end asks for more input; a damaged
        // picture is thereby skipped.
        if (received == AVERROR_EOF || !feedDecoder()) {
            streamEnded_ = true;
            return false;
        }
    }
}

bool CVideoTexture::feedDecoder()
{
    if (flushSent_) return false;
    while (av_read_frame(format_.get(), packet_.get()) >= 0) {
        const bool video = packet_->stream_index == stream_->index;
        // A picture whose successor is due already will be passed over in
        // this update: the decoder may leave it out when no other picture
        // refers to it.
        if (video) codec_->skip_frame = passedOverForSureAhead(*packet_) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        // A packet the decoder refuses is corrupt and skipped.
        if (video) avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (video) return true;
    }
    avcodec_send_packet(codec_.get(), nullptr);
    flushSent_ = true;
    return true;
}

// The first picture of a lap is never left out: update shows it whatever
// the running time.
bool CVideoTexture::passedOverForSureAhead(const AVPacket &packet)
{
    if (!decoderPictureInLap_ || packet.pts == AV_NOPTS_VALUE) return false;
    const int64_t duration = packet.duration > 0 ? packet.duration : pictureDuration_;
    const std::lock_guard<std::mutex> lock(ahead_.mutex);
    return ahead_.dueLap == decoderLap_ && duration > 0 && packet.pts + duration <= ahead_.dueTime;
}

int64_t CVideoTexture::streamTimeOf(int64_t ticks) const
{
    // Rounded down: a picture is due once its own time has been reached.
    return startTime_ + av_rescale_q_rnd(ticks, kTickTimeBase, stream_->time_base, AV_ROUND_DOWN);
}

bool CVideoTexture::prepareScaler(const AVFrame &picture)
{
    const ScalerInput input{picture.width, picture.height, picture.format, picture.colorspace,
                            picture.color_range == AVCOL_RANGE_JPEG ? 1 : 0};
    if (scaler_ && input == scalerInput_) return true;
    scaler_.reset(sws_getContext(input.width, input.height, static_cast<AVPixelFormat>(input.format), width_,
                                 height_, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return false;
    const int unity = 1 << 16;
    sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(input.colorspace), input.range,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, unity, unity);
    scalerInput_ = input;
    return true;
}

void CVideoTexture::convert(const AVFrame &picture, uint8_t *target)
{
    if (!prepareScaler(picture)) return;
    const bool upright = orientation_.upright();
    uint8_t *const planes[1] = {upright ? target : decoded_.data()};
    const int strides[1] = {width_ * kRgbaBytes};
    sws_scale(scaler_.get(), picture.data, picture.linesize, 0, picture.height, planes, strides);
    if (!upright) orientPicture(decoded_.data(), width_, height_, orientation_, target);
}

}  // namespace morux

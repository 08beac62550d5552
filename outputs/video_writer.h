// VideoWriter: encodes pictures of the output region into a file or a
// network stream with FFmpeg's libraries (libavformat, libavcodec,
// libswscale). It is the one encoder every output of morux uses: the live
// recording and the stream (through the asynchronous path of the recorder,
// on its worker thread) and the offline render (directly, one picture per
// rendered frame).
//
// Threads: a VideoWriter is used by one thread at a time. It does blocking
// file and network I/O, so the frame loop never calls it directly.
// Ownership: write() copies what it needs before it returns; the caller keeps
// its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace morux {

// How the pictures handed to VideoWriter::write are laid out.
enum class PictureLayout {
    // width x height RGBA, rows bottom-up as glReadPixels returns them,
    // stride width * 4; the writer converts them for the encoder (libyuv to
    // 4:2:0, swscale to any other format).
    RgbaBottomUp,
    // The encoder's 4:2:0 planes, already converted (outputs/yuv_planes_pass.h
    // makes them on the GPU, rgba_to_yuv.h on the CPU): width x height
    // luma rows top-down, stride width, then height / 2 rows of width bytes,
    // each the Cb row (width / 2 bytes) followed by the Cr row. BT.601,
    // limited range. Only for encoders of yuv420p (H.264); width and height
    // even.
    Yuv420pPlanes,
};

// The layout the writer of codec takes most cheaply: the planes when its
// encoder takes 4:2:0 (H.264), RGBA for the rest (ffv1, utvideo, mjpeg keep
// their own formats, so the lossless codecs stay pixel-exact).
PictureLayout cheapestLayoutFor(const std::string &codec);
// Bytes of one width x height picture in layout.
size_t pictureBytesOf(PictureLayout layout, int width, int height);

struct VideoWriterOptions {
    // A file path (container chosen by its extension: .mp4 fragmented MP4,
    // .mkv Matroska, .ts MPEG-TS) or a URL FFmpeg can open for writing
    // (srt://, rtmp://, udp://; the container for a URL is MPEG-TS, or FLV
    // for rtmp://).
    std::string target;
    int width = 0;   // picture size in pixels, both > 0
    int height = 0;
    // "h264" (libx264 when present, the default) or an intra codec for
    // editing ("ffv1", "utvideo", "mjpeg" ... whatever this FFmpeg has).
    std::string codec = "h264";
    // Expected frame rate, used only as the time base hint and the encoder's
    // rate control; timestamps come from write().
    int frameRateHint = 60;
    // A live output beside the show (the recording, the stream): the
    // cheapest encoder settings (libx264 preset ultrafast), leaving the CPU
    // to the frame loop. The offline render keeps the default.
    bool live = false;
    // What write() is given; open() refuses the planes for an encoder that
    // does not take yuv420p.
    PictureLayout layout = PictureLayout::RgbaBottomUp;
};

class VideoWriter {
public:
    // Opens the target and writes the container header. On failure returns
    // nullptr and sets *error to one line naming the target and the cause.
    static std::unique_ptr<VideoWriter> open(const VideoWriterOptions &options, std::string *error);

    virtual ~VideoWriter() = default;

    // Encodes one picture in the options' layout (by default width x height
    // RGBA pixels, rows bottom-up as glReadPixels returns them, stride
    // width * 4; see PictureLayout). ptsMicros is the picture's
    // time since the start of the output in microseconds, strictly increasing
    // (variable frame rate). Returns false with *error set on an I/O or codec
    // fault; the file written so far stays playable.
    virtual bool write(const uint8_t *picture, int64_t ptsMicros, std::string *error) = 0;

    // Drains the encoder and writes the trailer. Safe to call once; the
    // destructor calls it when the owner did not.
    virtual bool finish(std::string *error) = 0;
};

}  // namespace morux

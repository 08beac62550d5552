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

#include <cstdint>
#include <memory>
#include <string>

namespace morux {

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
};

class VideoWriter {
public:
    // Opens the target and writes the container header. On failure returns
    // nullptr and sets *error to one line naming the target and the cause.
    static std::unique_ptr<VideoWriter> open(const VideoWriterOptions &options, std::string *error);

    virtual ~VideoWriter() = default;

    // Encodes one picture: width x height RGBA pixels, rows bottom-up as
    // glReadPixels returns them, stride width * 4. ptsMicros is the picture's
    // time since the start of the output in microseconds, strictly increasing
    // (variable frame rate). Returns false with *error set on an I/O or codec
    // fault; the file written so far stays playable.
    virtual bool write(const uint8_t *rgbaBottomUp, int64_t ptsMicros, std::string *error) = 0;

    // Drains the encoder and writes the trailer. Safe to call once; the
    // destructor calls it when the owner did not.
    virtual bool finish(std::string *error) = 0;
};

}  // namespace morux

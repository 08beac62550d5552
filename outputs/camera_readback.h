// CameraReadback: the camera's pictures read back without waiting for them,
// through the pixel buffer objects of PboReadback (three in flight). Each
// frame the region just drawn goes into the next buffer object, and the one
// read three frames earlier is copied into a free buffer of the CameraOutput
// (or dropped and counted there when none is free). The picture stays RGBA:
// the camera's worker converts it with swscale (scaled to the camera's
// size, byte for byte as the ffmpeg program does).
//
// Threads: main thread only (the GL context). Allocates its buffer objects
// at the first read of a size; reading allocates nothing of ours.
#pragma once

#include "camera_output.h"
#include "pbo_readback.h"

namespace morux {

class CameraReadback {
public:
    explicit CameraReadback(CameraOutput &camera) : camera_(camera) {}

    // Starts reading the width x height block at (x, y) (lower-left origin)
    // of the read buffer; hands the picture read kInFlight frames
    // earlier to the camera.
    void read(int x, int y, int width, int height);

private:
    static void toCamera(void *self, const uint8_t *rgbaBottomUp, int64_t timeMicros);

    CameraOutput &camera_;
    PboReadback readback_;
    int width_ = 0, height_ = 0;  // the size of the pictures in flight
};

}  // namespace morux

// The offline render's arithmetic, free of GL: how many frames, when each
// frame is, which script messages fall in it, and the progress line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morux {

// Frames that cover seconds at fps: seconds x fps rounded up (a time that is
// a whole number of frames within a nanosecond counts as whole).
int64_t renderFrameCount(double seconds, int fps);

// The end of frame k's window [k / fps, (k + 1) / fps): a message is
// delivered in frame k when its time is at most this (so a message at
// exactly (k + 1) / fps waits for frame k + 1).
double frameWindowLast(int64_t frame, int fps);

// Frame k's time in whole microseconds, rounded to nearest.
int64_t frameMicros(int64_t frame, int fps);

// "render: 120/600 frames, 58.3 frames/s, 8 s left" into out (room bytes,
// no line end); answers the length.
size_t formatRenderProgress(char *out, size_t room, int64_t done, int64_t total, double elapsedSeconds);

}  // namespace morux

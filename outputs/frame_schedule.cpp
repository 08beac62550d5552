#include "frame_schedule.h"

#include <cmath>
#include <cstdio>

namespace morux {

namespace {
// Script times are decimals (milliseconds in records); a nanosecond absorbs
// the binary rounding of k / fps without moving any real time across a frame.
constexpr double kTimeSlack = 1e-9;
}  // namespace

int64_t renderFrameCount(double seconds, int fps)
{
    if (!(seconds > 0.0) || fps <= 0) return 0;
    return static_cast<int64_t>(std::ceil(seconds * fps - kTimeSlack * fps));
}

double frameWindowLast(int64_t frame, int fps)
{
    return static_cast<double>(frame + 1) / fps - kTimeSlack;
}

int64_t frameMicros(int64_t frame, int fps)
{
    return (frame * 1000000 + fps / 2) / fps;
}

size_t formatRenderProgress(char *out, size_t room, int64_t done, int64_t total, double elapsedSeconds)
{
    const double rate = elapsedSeconds > 0.0 ? static_cast<double>(done) / elapsedSeconds : 0.0;
    const double left = rate > 0.0 ? static_cast<double>(total - done) / rate : 0.0;
    const int written = std::snprintf(out, room, "render: %lld/%lld frames, %.1f frames/s, %.0f s left",
                                      static_cast<long long>(done), static_cast<long long>(total), rate, left);
    return written < 0 ? 0 : static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room - 1;
}

}  // namespace morux

// RGBA read back from GL (rows bottom-up) to the 4:2:0 planes H.264 takes:
// BT.601 at limited range, chroma the mean of each 2 x 2 block, upright
// (libyuv, SIMD; several times faster than swscale's exact conversion and
// within a code or two of it, bench/README.md row 14). Used where the frame
// hands a read-back picture to a live output, and by the video writer.
//
// GL-free and FFmpeg-free; any thread; touches only the memory given.
#pragma once

#include <cstdint>

namespace morux {

// The width x height picture at rgba (stride width * 4) into planes whose
// rows are at y, cb and cr with their strides.
void rgbaBottomUpToYuv420p(const uint8_t *rgba, int width, int height, uint8_t *y, int yStride, uint8_t *cb,
                           int cbStride, uint8_t *cr, int crStride);
// The same into the video writer's planes layout (PictureLayout::
// Yuv420pPlanes, width * height * 3 / 2 bytes); width and height even.
void rgbaBottomUpToPlanes(const uint8_t *rgba, int width, int height, uint8_t *planes);

}  // namespace morux

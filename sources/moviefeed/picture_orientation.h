// How a movie's pictures are turned upright for display: the display matrix
// that containers store beside a video stream (every phone clip shot upright
// has one) reduced to one of the eight quarter-turns and mirrorings of a
// picture, and the copy that applies it. Pure arithmetic, no FFmpeg.
#pragma once

#include <cstdint>

namespace morux {

// The displayed picture's pixel (x, y) is the decoded picture's pixel
// (sx, sy): (u, v) = transpose ? (y, x) : (x, y); sx = mirrorX ? width - 1 - u
// : u; sy = mirrorY ? height - 1 - v : v, with width and height the decoded
// picture's. A transposed picture is displayed height wide and width high.
struct PictureOrientation {
    bool transpose = false;
    bool mirrorX = false;
    bool mirrorY = false;

    bool upright() const { return !transpose && !mirrorX && !mirrorY; }
    int displayedWidth(int width, int height) const { return transpose ? height : width; }
    int displayedHeight(int width, int height) const { return transpose ? width : height; }
};

// The orientation of a display matrix (nine 32-bit values, as FFmpeg's
// libavutil/display.h and QuickTime's track header lay them out: a, b, u, c,
// d, v, x, y, w; a displayed point is (a p + c q, b p + d q) in picture
// coordinates whose y runs down). A rotation by an angle that is no multiple
// of 90 degrees is taken to the nearest multiple; null means upright.
PictureOrientation orientationOfDisplayMatrix(const int32_t *matrix);

// Copies a width x height RGBA picture (rows top first) into target in the
// orientation; target holds displayedWidth x displayedHeight pixels.
void orientPicture(const uint8_t *picture, int width, int height, PictureOrientation orientation, uint8_t *target);

}  // namespace morux

// The pictures a frei0r instance works on: its size, and the track's picture
// brought to it. No GL here.
//
// frei0r frames are rows of 32-bit pixels, top row first; width and height
// are multiples of 8 (the frei0r API's rule).
#pragma once

#include <cstdint>

namespace morux::frei0r {

// The working size's cap: a viewport larger than this on either side is
// scaled down, keeping its shape, so that a plug-in never works on more than
// 1024 x 1024 pixels whatever the screen.
constexpr int kMaxWorkingSide = 1024;

struct WorkingSize {
    int width = 0;
    int height = 0;
    bool operator==(const WorkingSize &o) const { return width == o.width && height == o.height; }
    bool operator!=(const WorkingSize &o) const { return !(*this == o); }
};

// The viewport's size capped at kMaxWorkingSide (shape kept), each side
// rounded down to a multiple of 8, at least 8.
WorkingSize workingSizeFor(int viewportWidth, int viewportHeight);

// A picture in memory as GL sees it: rows bottom first in texture terms (row
// 0 is t = 0), `components` bytes a pixel (3 RGB or 4 RGBA); the picture part
// is the rectangle (smin, tmin)-(smax, tmax) of a texture texWidth x
// texHeight whose first width x height texels these pixels are. As on a
// track, tmin is drawn at the bottom, so tmax < tmin means the rows are
// stored top down.
struct SourcePicture {
    const uint8_t *pixels = nullptr;
    int width = 0, height = 0, components = 4;
    int texWidth = 0, texHeight = 0;
    float smin = 0, tmin = 0, smax = 1, tmax = 1;
};

// Fills out (w x h, top row first) with the picture as it would show
// upright, by nearest pixels; bgra swaps red and blue for plug-ins that take
// BGRA8888. Alpha is 255 where the source has none.
void samplePicture(const SourcePicture &source, uint32_t *out, int w, int h, bool bgra);

// The source's pixels as a frei0r input as they are (no copy), when they
// already are one: 4 components, exactly w x h pixels that fill the picture
// rectangle, rows top down, and no red-blue swap wanted. Null otherwise.
const uint32_t *directInput(const SourcePicture &source, int w, int h, bool bgra);

}  // namespace morux::frei0r

// A pixel frame as the pixel sources deliver a still or a movie picture: rows
// top down, width x height RGBA pixels in the lower-left corner of a
// texWidth x texHeight texture.
#pragma once

#include "moruPixelFrame.h"

inline PixelFrame topDownFrame(uint8_t *pixels, int width, int height, int texWidth, int texHeight)
{
    PixelFrame frame{};
    frame.pixels = pixels;
    frame.textureWidth = texWidth;
    frame.textureHeight = texHeight;
    frame.components = 4;
    frame.imageWidth = width;
    frame.imageHeight = height;
    frame.smin = 0.0f;
    frame.smax = static_cast<float>(width) / static_cast<float>(texWidth);
    frame.tmin = static_cast<float>(height) / static_cast<float>(texHeight);
    frame.tmax = 0.0f;
    return frame;
}

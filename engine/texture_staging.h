// The staging copy through which an image file's picture reaches its padded
// power-of-two texture (sizes from fitImageTexture).
#pragma once

#include <cstdint>

namespace morux {

// Copies an RGBA picture (rows bottom first, both sides at least 1) to the
// start of the rows of an RGBA staging buffer of textureWidth x textureHeight,
// and fills the texels right of and above the picture with its edge pixels, so
// that linear filtering at the picture's edge reads the picture's own colours
// and no undefined bytes reach the texture.
void padPicture(const uint8_t *picture, int width, int height, uint8_t *staging, int textureWidth,
                int textureHeight);

// The texture's internal format for a file's channel count: the count itself
// (1 to 4); 4 for counts outside that range, which are no valid format.
int internalFormatFor(int components);

}  // namespace morux

// The staging copies through which a pixel source's picture reaches its padded
// power-of-two texture, whose padding shows a mirrored copy of it (an image
// file's picture is padded by draw/image_texture.h).
#pragma once

#include <cstdint>
#include <vector>

namespace morux {

// The texels of a texture that hold a pixel source's picture: the frame's
// rectangle in texels, clipped to the frame's buffer of imageWidth x
// imageHeight pixels (x from x0 to x1, y from y0 to y1, ends excluded).
struct PictureTexels {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool covers(int textureWidth, int textureHeight) const
    {
        return x0 == 0 && y0 == 0 && x1 == textureWidth && y1 == textureHeight;
    }
};
PictureTexels pictureTexels(int textureWidth, int textureHeight, int imageWidth, int imageHeight, float smin,
                            float tmin, float smax, float tmax);

// For each of size texture columns (or rows), the picture column it shows:
// itself inside [begin, end), and outside the picture mirrored back into it
// (the picture, its mirror image, the picture, ... both ways), so that a texel
// next to the picture repeats the picture's edge and the texture wrapped
// around (GL_REPEAT) shows picture everywhere.
std::vector<int> mirroredTexels(int begin, int end, int size);

// Writes the texels of the block of the texture from (x, y), width x height,
// tightly packed RGBA into out: texel (i, j) is the picture's pixel
// (columns[i], rows[j]), from a buffer of rowPixels pixels a row.
void copyMirroredBlock(const uint8_t *picture, int rowPixels, const std::vector<int> &columns,
                       const std::vector<int> &rows, int x, int y, int width, int height, uint8_t *out);

}  // namespace morux

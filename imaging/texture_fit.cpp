/*
 * Computes the power-of-two texture that holds a picture and the part of it the picture fills: a
 * 300 x 1 picture gets a 512 x 2 texture, smax 300/512 and tmax 0.5, with smin and tmin left at
 * zero.
 */
#include "texture_fit.h"

namespace morux {

int powerOfTwoAtLeast(int n, int minimum)
{
    int side = 1;
    while (side < n || side < minimum)
        side *= 2;
    return side;
}

TextureFit fitImageTexture(int width, int height)
{
    TextureFit fit{};
    fit.textureWidth = powerOfTwoAtLeast(width, 2);
    fit.textureHeight = powerOfTwoAtLeast(height, 2);
    fit.smax = static_cast<float>(width) / static_cast<float>(fit.textureWidth);
    fit.tmax = static_cast<float>(height) / static_cast<float>(fit.textureHeight);
    return fit;
}

}  // namespace morux

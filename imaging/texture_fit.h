// The padded power-of-two texture that holds a picture of any size, and the
// rectangle of it that the picture covers. Pure arithmetic, no GL.
#pragma once

namespace morux {

// The smallest power of two that is at least n and at least minimum.
int powerOfTwoAtLeast(int n, int minimum);

struct TextureFit {
    int textureWidth;
    int textureHeight;
    float smin, tmin, smax, tmax;
};

// The texture for an image texture: each side the smallest power of two that
// is at least the picture's side and at least 2; the picture sits at the
// origin: (0, 0) to (width / textureWidth, height / textureHeight).
TextureFit fitImageTexture(int width, int height);

}  // namespace morux

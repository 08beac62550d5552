// Reading a texture back for pixel checks in the GL tests.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace morux_test {

// Level 0 of the texture as RGBA bytes, rows bottom first.
inline std::vector<uint8_t> readTexture(GLuint texture, int width, int height)
{
    std::vector<uint8_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

inline const uint8_t *texelAt(const std::vector<uint8_t> &texels, int width, int x, int y)
{
    return &texels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
}

}  // namespace morux_test

#include "image_texture.h"

#include <cstdio>
#include <cstring>

#include "export_table.h"
#include "texture_fit.h"

namespace morux {

void padPicture(const uint8_t *picture, int width, int height, uint8_t *staging, int textureWidth,
                int textureHeight)
{
    constexpr size_t kPixel = 4;
    const size_t pictureRow = static_cast<size_t>(width) * kPixel;
    const size_t stagingRow = static_cast<size_t>(textureWidth) * kPixel;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = staging + static_cast<size_t>(y) * stagingRow;
        std::memcpy(row, picture + static_cast<size_t>(y) * pictureRow, pictureRow);
        for (int x = width; x < textureWidth; ++x)
            std::memcpy(row + static_cast<size_t>(x) * kPixel, row + pictureRow - kPixel, kPixel);
    }
    const uint8_t *top = staging + static_cast<size_t>(height - 1) * stagingRow;
    for (int y = height; y < textureHeight; ++y)
        std::memcpy(staging + static_cast<size_t>(y) * stagingRow, top, stagingRow);
}

int internalFormatFor(int components) { return components >= 1 && components <= 4 ? components : 4; }

// A texture filled again (an image replacing the feedback texture) gives its
// previous texture back first.
void createPictureTexture(GLuint &texture, int width, int height, int internalFormat, GLenum format,
                          const void *data)
{
    if (texture != 0) glDeleteTextures(1, &texture);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, data);
}

// The messages are the program's own since its first version; scripts that
// watch its output look for them.
bool ImageTexture::open(const std::string &decoderPath)
{
    if (!library_.open(decoderPath)) {
        std::printf("load library failour\n");
        return false;
    }
    if (!library_.bind(MORU_IMG_DECODE_EXPORTS(MORUX_EXPORT_NAME), loader_)) {
        std::printf("load function failour\n");
        return false;
    }
    return true;
}

// A picture that fills its texture is uploaded from the reader's buffer; any
// other through a padded power-of-two copy. Both are dropped after the upload:
// the texture holds the picture (a skin of 2048 x 1024 kept 8 MB twice).
bool ImageTexture::read(const char *path)
{
    std::printf("Loading RGB file ..  %s\n", path);
    int width = 0, height = 0, components = 0;
    const std::unique_ptr<uint8_t, FreeDeleter> picture(loader_(path, &width, &height, &components));
    std::printf("RGB file loaded  %s\n", path);
    if (!picture || width < 1 || height < 1) {
        std::fprintf(stderr, "morux: no picture read from %s\n", path);
        return false;
    }
    if (exactSize_ && driverTakesAnySize()) {
        textureWidth_ = width;
        textureHeight_ = height;
        internalFormat_ = internalFormatFor(components);
        window_ = {};
        createPictureTexture(texture_, width, height, internalFormat_, GL_RGBA, picture.get());
        // Linear filtering at the picture's edge reads its own edge pixels,
        // as the padding gives the padded textures.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return true;
    }
    const TextureFit fit = fitImageTexture(width, height);
    textureWidth_ = fit.textureWidth;
    textureHeight_ = fit.textureHeight;
    internalFormat_ = internalFormatFor(components);
    window_ = {fit.smin, fit.smax, fit.tmin, fit.tmax};
    if (width == textureWidth_ && height == textureHeight_) {
        createPictureTexture(texture_, textureWidth_, textureHeight_, internalFormat_, GL_RGBA, picture.get());
        return true;
    }
    // Not value-initialised: padPicture writes every byte.
    const std::unique_ptr<uint8_t[]> staging(
        new uint8_t[static_cast<size_t>(textureWidth_) * static_cast<size_t>(textureHeight_) * 4u]);
    padPicture(picture.get(), width, height, staging.get(), textureWidth_, textureHeight_);
    createPictureTexture(texture_, textureWidth_, textureHeight_, internalFormat_, GL_RGBA, staging.get());
    return true;
}

bool ImageTexture::load(const char *path, const std::string &decoderPath) { return open(decoderPath) && read(path); }

GLuint ImageTexture::takeTexture()
{
    const GLuint texture = texture_;
    texture_ = 0;
    return texture;
}

void ImageTexture::bind() const
{
    if (texture_ != 0) glBindTexture(GL_TEXTURE_2D, texture_);
}

bool takesAnySize(const char *version, const char *extensions)
{
    int major = 0;
    if (version && std::sscanf(version, "%d", &major) == 1 && major >= 2) return true;
    // The name must not be the start of a longer one.
    static constexpr const char kExtension[] = "GL_ARB_texture_non_power_of_two";
    for (const char *at = extensions; at && (at = std::strstr(at, kExtension)); at += sizeof kExtension - 1) {
        const char after = at[sizeof kExtension - 1];
        if ((at == extensions || at[-1] == ' ') && (after == '\0' || after == ' ')) return true;
    }
    return false;
}

bool driverTakesAnySize()
{
    static const bool answer = takesAnySize(reinterpret_cast<const char *>(glGetString(GL_VERSION)),
                                            reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS)));
    return answer;
}

TextureWindow windowOf(const ImageTexture *texture)
{
    if (!texture || !texture->valid()) return {};
    return texture->window();
}

void bindIfLoaded(const ImageTexture *texture)
{
    if (texture) texture->bind();
}

}  // namespace morux

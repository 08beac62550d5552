// The picture of an image file in a padded power-of-two texture, read through
// the image reader library (include/moruImgDecode.h). The font and the skins
// of the control surface are such textures; the engine's texture slots load
// image files through one as well.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "dynamic_library.h"
#include "moruImgDecode.h"

namespace morux {

// The part of a texture that holds its picture; the whole texture when there is none.
struct TextureWindow {
    float s0 = 0.0f, s1 = 1.0f, t0 = 0.0f, t1 = 1.0f;
};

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

// Deletes texture (when not 0) and makes a new one in its place, bound, with
// the parameters every picture texture has (repeat, linear, modulate), filled
// from data (nullptr: undefined texels).
void createPictureTexture(GLuint &texture, int width, int height, int internalFormat, GLenum format,
                          const void *data);

class ImageTexture {
public:
    static constexpr const char *kImageDecoderPath = "morulib/imgdecode.so";

    ImageTexture() = default;
    ImageTexture(const ImageTexture &) = delete;
    ImageTexture &operator=(const ImageTexture &) = delete;

    // Opens the image reader library at decoderPath and binds its loader;
    // false (with a line on standard output) when either fails.
    bool open(const std::string &decoderPath);
    // Reads the picture at path into a new texture (needs open and a current
    // GL context). false, with a line on standard error, when the reader gave
    // no picture; a file that cannot be opened ends the process (the image
    // reader's contract).
    bool read(const char *path);
    // open, then read.
    bool load(const char *path, const std::string &decoderPath = kImageDecoderPath);
    // The pictures read from now on get a texture of their own size (the
    // window the whole texture, edges clamped) where the driver takes any
    // texture size (driverTakesAnySize): what the control surface's skins
    // use, a 768 x 1080 skin in 3.3 MB instead of 8.4 MB padded to 1024 x
    // 2048. The texture slots' pictures keep their padding (effects read it).
    void setExactSize(bool exact) { exactSize_ = exact; }

    // Hands the texture to the caller, who deletes it; the object is left
    // without one.
    GLuint takeTexture();

    // Binds the texture when there is one.
    void bind() const;
    bool valid() const { return texture_ != 0; }
    GLuint texture() const { return texture_; }
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }
    int internalFormat() const { return internalFormat_; }
    const TextureWindow &window() const { return window_; }

private:
    struct FreeDeleter {
        void operator()(uint8_t *p) const { std::free(p); }
    };

    DynamicLibrary library_;
    MoruImgDecodeLoader loader_ = nullptr;
    GLuint texture_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int internalFormat_ = 4;
    TextureWindow window_;
    bool exactSize_ = false;
};

// Whether the current GL context takes textures of any size (OpenGL 2.0 or
// ARB_texture_non_power_of_two); asked once, the answer kept.
bool driverTakesAnySize();
// The same from a GL_VERSION string and a GL_EXTENSIONS string (either null).
bool takesAnySize(const char *version, const char *extensions);

// The picture's part of a texture (the whole texture without one) and a
// bind that does nothing without a texture: what the widgets draw skins with.
TextureWindow windowOf(const ImageTexture *texture);
void bindIfLoaded(const ImageTexture *texture);

}  // namespace morux

// One texture slot: a GL texture with the rectangle that holds its picture,
// filled from a pixel-source frame, from an image file through the image
// reader library, or left as an empty texture (the feedback texture).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <vector>

#include "bank_aspect.h"
#include "image_texture.h"
#include "moruPixelFrame.h"
#include "texture_staging.h"

namespace morux {

class TextureSlot {
public:
    static constexpr const char *kImageDecoderPath = ImageTexture::kImageDecoderPath;
    enum Kind { kStillImage = 0, kMovie = 1 };

    TextureSlot();
    TextureSlot(const TextureSlot &) = delete;
    TextureSlot &operator=(const TextureSlot &) = delete;

    // An empty texture of that size, rectangle (0, 0)-(1, 1).
    void createEmpty(const char *name, int width, int height, int components);
    // Takes over the frame's picture and creates the texture: a still picture
    // is uploaded now (its pixels are not looked at again: the bank frees
    // them), a moving one is filled by refresh. The texels outside
    // the picture's rectangle show the picture mirrored.
    void attachFrame(PixelFrame *frame);
    // How the frames attached from now on are shown on a stage of the given
    // aspect (width / height): stretched (the default), fitted inside it with
    // opaque black bars (the texture then clamps to a black border and its
    // padding is black, not mirrored), or filling it, cut.
    void setAspect(BankAspect mode, float stageAspect)
    {
        aspect_ = mode;
        stageAspect_ = stageAspect;
    }
    // Gives the texture back and leaves the slot empty (a picture removed by a reload).
    void release();
    void setKind(int kind) { kind_ = kind; }
    int kind() const { return kind_; }
    bool holdsMovie() const { return frame_ != nullptr && kind_ == kMovie; }

    void markDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // A frame is attached, it delivers moving pictures and a refresh is wanted.
    bool needsUpdate() const { return frame_ != nullptr && frame_->dynamic != 0 && dirty_; }
    // Uploads the attached frame's current picture when needsUpdate and valid.
    void refresh();

    void bind() const;
    // The slot's picture on the unit quad, in its own orthographic projection
    // (a preview); the matrices and the matrix mode are left as found.
    void drawQuad() const;

    // The compressed layouts (bits 1 << MORU_PIXEL_LAYOUT_*) that the current
    // GL context takes: DXT1 and DXT5 where it offers S3TC, none without a
    // context or when MORUX_NO_COMPRESSED_TEXTURES is set (to compare both paths).
    static uint8_t compressedLayoutsOffered();

    // Reads the picture at path through the image reader library at
    // decoderPath into a padded power-of-two texture (draw/image_texture.h).
    // true when the slot has a texture afterwards.
    bool loadImage(const char *name, const char *path, const std::string &decoderPath = kImageDecoderPath);

    const char *name() const { return name_; }
    const char *path() const { return path_; }
    float smin() const { return smin_; }
    float tmin() const { return tmin_; }
    float smax() const { return smax_; }
    float tmax() const { return tmax_; }
    bool valid() const { return valid_; }
    GLuint texture() const { return texture_; }
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }
    int components() const { return components_; }
    PixelFrame *frame() const { return frame_; }

private:
    void setName(const char *name);
    void setComponents(int components);
    void createTexture(const void *data);
    void preparePadding(const PixelFrame &frame);
    void uploadStill(const PixelFrame &picture);
    // Fills that block of the bound texture with the mirrored picture.
    void uploadMirroredBlock(int x, int y, int width, int height);
    // The GL format of the frame's compressed layout; 0 for RGBA.
    static GLenum compressedFormatOf(const PixelFrame &frame);
    static size_t compressedBytesOf(const PixelFrame &frame);
    // Uploads the attached frame's scaled YCoCg blocks (the first time: makes
    // their texture) and converts them into the slot's RGBA texture.
    void uploadYCoCg(bool first);
    // The frame's picture texels on opaque black over the whole texture,
    // uploaded as a new texture that shows black beyond its edges.
    void createLetterboxTexture(const PixelFrame &frame);

    GLuint texture_ = 0;
    // The compressed scaled YCoCg picture (HAP Q) the slot's texture is drawn from; 0 otherwise.
    GLuint blocksTexture_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int components_ = 4;
    GLenum refreshFormat_ = GL_RGBA;
    GLenum uploadFormat_ = GL_RGBA;
    bool valid_ = false;
    char name_[256];
    char path_[256];
    uint8_t *pixels_ = nullptr;
    bool dirty_ = false;
    float smin_ = 0.0f, smax_ = 1.0f, tmin_ = 0.0f, tmax_ = 1.0f;
    PixelFrame *frame_ = nullptr;
    // The attached frame's pictureCount at its last upload: a counted picture
    // already in the texture is not uploaded again.
    int32_t uploadedPicture_ = 0;
    int kind_ = kStillImage;
    // The image file read by loadImage; its texture is handed to the slot.
    ImageTexture image_;
    // An attached frame's picture that does not cover its texture: where it
    // lies, which picture texel each texture column and row shows, and (for
    // a moving picture) the buffer through which refresh uploads the padding.
    bool padded_ = false;
    PictureTexels pictureTexels_;
    std::vector<int> mirrorColumns_;
    std::vector<int> mirrorRows_;
    std::unique_ptr<uint8_t[]> padding_;
    BankAspect aspect_ = BankAspect::Stretch;
    float stageAspect_ = 0.0f;
    // The shown rectangle reaches beyond the picture into black (fit).
    bool letterbox_ = false;
};

}  // namespace morux

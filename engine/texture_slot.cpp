#include "texture_slot.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "texture_staging.h"
#include "unit_projection.h"
#include "ycocg_converter.h"

namespace morux {

TextureSlot::TextureSlot()
{
    name_[0] = '\0';
    path_[0] = '\0';
}

void TextureSlot::setName(const char *name) { std::snprintf(name_, sizeof name_, "%s", name); }

void TextureSlot::setComponents(int components)
{
    components_ = components;
    refreshFormat_ = components == 3 ? GL_RGB : GL_RGBA;
    uploadFormat_ = refreshFormat_;
}

void TextureSlot::createTexture(const void *data)
{
    createPictureTexture(texture_, textureWidth_, textureHeight_, components_, uploadFormat_, data);
    valid_ = true;
}

void TextureSlot::createEmpty(const char *name, int width, int height, int components)
{
    setName(name);
    dirty_ = false;
    textureWidth_ = width;
    textureHeight_ = height;
    setComponents(components);
    smin_ = tmin_ = 0.0f;
    smax_ = tmax_ = 1.0f;
    createTexture(nullptr);
}

// A picture whose rectangle does not cover its texture (a side that is no
// power of two) gets a texture whose padding shows the picture mirrored
// (mirroredTexels): effects that wrap the whole texture around a shape show
// picture there instead of black, and filtering at the picture's edge reads
// the edge's own colours. A still picture is uploaded so once; a moving one
// has its padding filled again by every refresh. A picture that covers its
// texture (powers of two) is uploaded as it is. A still picture of another
// buffer size (its source delivered only image width x image height pixels) is
// uploaded into the texture's corner, so that no byte beyond the frame's
// pixels is read.
void TextureSlot::attachFrame(PixelFrame *frame)
{
    if (blocksTexture_ != 0 && frame->pixelLayout != MORU_PIXEL_LAYOUT_YCOCG_DXT5) {
        glDeleteTextures(1, &blocksTexture_);
        blocksTexture_ = 0;
    }
    frame_ = frame;
    setName(frame->name);
    setComponents(frame->components);
    textureWidth_ = frame->textureWidth;
    textureHeight_ = frame->textureHeight;
    pixels_ = frame->pixels;
    smin_ = frame->smin;
    tmin_ = frame->tmin;
    smax_ = frame->smax;
    tmax_ = frame->tmax;
    uploadedPicture_ = 0;
    if (const GLenum format = compressedFormatOf(*frame)) {
        // The source fills the padding itself; the blocks go up as they are.
        padded_ = false;
        createTexture(nullptr);
        if (frame->pixelLayout == MORU_PIXEL_LAYOUT_YCOCG_DXT5) {
            uploadYCoCg(true);
            return;
        }
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, textureWidth_, textureHeight_, 0,
                               static_cast<GLsizei>(compressedBytesOf(*frame)), pixels_);
        return;
    }
    preparePadding(*frame);
    const ShownRect shown = shownRect(smin_, tmin_, smax_, tmax_, pictureTexels_.x1 - pictureTexels_.x0,
                                      pictureTexels_.y1 - pictureTexels_.y0, stageAspect_, aspect_);
    smin_ = shown.smin;
    tmin_ = shown.tmin;
    smax_ = shown.smax;
    tmax_ = shown.tmax;
    letterbox_ = shown.letterbox && components_ == 4 && frame->pixels;
    if (letterbox_) {
        createLetterboxTexture(*frame);
        if (!frame->dynamic) pixels_ = nullptr;  // as below: the bank frees a still's pixels
        return;
    }
    if (frame->dynamic) {
        createTexture(nullptr);
        return;
    }
    uploadStill(*frame);
    pixels_ = nullptr;
}

void TextureSlot::uploadStill(const PixelFrame &picture)
{
    const PixelFrame *frame = &picture;
    if (padded_) {
        // Not value-initialised: copyMirroredBlock writes every byte.
        const std::unique_ptr<uint8_t[]> staging(
            new uint8_t[static_cast<size_t>(textureWidth_) * static_cast<size_t>(textureHeight_) * 4u]);
        copyMirroredBlock(pixels_, frame->imageWidth, mirrorColumns_, mirrorRows_, 0, 0, textureWidth_,
                          textureHeight_, staging.get());
        createTexture(staging.get());
        return;
    }
    const bool coversTexture = frame->imageWidth == textureWidth_ && frame->imageHeight == textureHeight_;
    createTexture(coversTexture ? pixels_ : nullptr);
    if (!coversTexture)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame->imageWidth, frame->imageHeight, uploadFormat_,
                        GL_UNSIGNED_BYTE, pixels_);
}

void TextureSlot::release()
{
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (blocksTexture_ != 0) glDeleteTextures(1, &blocksTexture_);
    texture_ = blocksTexture_ = 0;
    valid_ = false;
    frame_ = nullptr;
    pixels_ = nullptr;
    padded_ = false;
    dirty_ = false;
    name_[0] = '\0';
    smin_ = tmin_ = 0.0f;
    smax_ = tmax_ = 1.0f;
}

void TextureSlot::refresh()
{
    if (!valid_ || !needsUpdate()) return;
    dirty_ = false;
    const int32_t picture = frame_->pictureCount;
    if (picture != 0 && picture == uploadedPicture_) return;
    uploadedPicture_ = picture;
    bind();
    pixels_ = frame_->pixels;
    if (const GLenum format = compressedFormatOf(*frame_)) {
        if (frame_->pixelLayout == MORU_PIXEL_LAYOUT_YCOCG_DXT5) {
            uploadYCoCg(false);
            return;
        }
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth_, textureHeight_, format,
                                  static_cast<GLsizei>(compressedBytesOf(*frame_)), pixels_);
        return;
    }
    setComponents(frame_->components);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (letterbox_) {
        // Only the picture: the black padding it was made with stays.
        const PictureTexels &p = pictureTexels_;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, frame_->imageWidth);
        glTexSubImage2D(GL_TEXTURE_2D, 0, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0, refreshFormat_, GL_UNSIGNED_BYTE,
                        pixels_ + (static_cast<size_t>(p.y0) * static_cast<size_t>(frame_->imageWidth) +
                                   static_cast<size_t>(p.x0)) * 4u);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        dirty_ = false;
        return;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame_->imageWidth, frame_->imageHeight, refreshFormat_,
                    GL_UNSIGNED_BYTE, pixels_);
    if (padded_) {
        if (pictureTexels_.x0 == 0 && pictureTexels_.y0 == 0) {
            // Right of the picture over the whole height, then above it.
            uploadMirroredBlock(pictureTexels_.x1, 0, textureWidth_ - pictureTexels_.x1, textureHeight_);
            uploadMirroredBlock(0, pictureTexels_.y1, pictureTexels_.x1, textureHeight_ - pictureTexels_.y1);
        } else {
            uploadMirroredBlock(0, 0, textureWidth_, textureHeight_);
        }
    }
}

GLenum TextureSlot::compressedFormatOf(const PixelFrame &frame)
{
    switch (frame.pixelLayout) {
    case MORU_PIXEL_LAYOUT_DXT1: return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    case MORU_PIXEL_LAYOUT_DXT5:
    case MORU_PIXEL_LAYOUT_YCOCG_DXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    default: return 0;
    }
}

size_t TextureSlot::compressedBytesOf(const PixelFrame &frame)
{
    const size_t blocks = static_cast<size_t>(frame.textureWidth / 4) * static_cast<size_t>(frame.textureHeight / 4);
    return blocks * (frame.pixelLayout == MORU_PIXEL_LAYOUT_DXT1 ? 8u : 16u);
}

uint8_t TextureSlot::compressedLayoutsOffered()
{
    const char *variable = std::getenv("MORUX_NO_COMPRESSED_TEXTURES");
    if (variable && *variable && std::strcmp(variable, "0") != 0) return 0;
    const auto *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_EXT_texture_compression_s3tc")) return 0;
    const unsigned ycocg = YCoCgConverter::shared() ? 1u << MORU_PIXEL_LAYOUT_YCOCG_DXT5 : 0u;
    return static_cast<uint8_t>((1u << MORU_PIXEL_LAYOUT_DXT1) | (1u << MORU_PIXEL_LAYOUT_DXT5) | ycocg);
}

// The blocks go into a texture of their own (made with the first picture),
// from which the converter draws the slot's RGBA texture; the slot's texture
// is left bound, as after the other uploads.
void TextureSlot::uploadYCoCg(bool first)
{
    const auto bytes = static_cast<GLsizei>(compressedBytesOf(*frame_));
    if (first || blocksTexture_ == 0) {
        if (blocksTexture_ == 0) glGenTextures(1, &blocksTexture_);
        glBindTexture(GL_TEXTURE_2D, blocksTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, textureWidth_, textureHeight_, 0,
                               bytes, pixels_);
    } else {
        glBindTexture(GL_TEXTURE_2D, blocksTexture_);
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, textureWidth_, textureHeight_,
                                  GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, bytes, pixels_);
    }
    if (YCoCgConverter *converter = YCoCgConverter::shared())
        converter->convert(blocksTexture_, texture_, textureWidth_, textureHeight_);
    glBindTexture(GL_TEXTURE_2D, texture_);
}

// The mirror maps, and for a moving picture the buffer of its padding's
// blocks, are made once here, so that refresh allocates nothing. Pictures of
// other than four bytes a pixel are uploaded as they are.
void TextureSlot::preparePadding(const PixelFrame &frame)
{
    pictureTexels_ = pictureTexels(textureWidth_, textureHeight_, frame.imageWidth, frame.imageHeight, smin_, tmin_,
                                    smax_, tmax_);
    padded_ = frame.pixels && components_ == 4 && !pictureTexels_.empty() &&
              !pictureTexels_.covers(textureWidth_, textureHeight_);
    padding_.reset();
    if (!padded_) return;
    mirrorColumns_ = mirroredTexels(pictureTexels_.x0, pictureTexels_.x1, textureWidth_);
    mirrorRows_ = mirroredTexels(pictureTexels_.y0, pictureTexels_.y1, textureHeight_);
    if (!frame.dynamic) return;
    const size_t width = static_cast<size_t>(textureWidth_), height = static_cast<size_t>(textureHeight_);
    const size_t texels = pictureTexels_.x0 == 0 && pictureTexels_.y0 == 0
                              ? std::max((width - pictureTexels_.x1) * height,
                                         pictureTexels_.x1 * (height - pictureTexels_.y1))
                              : width * height;
    padding_.reset(new uint8_t[texels * 4u]);
}

void TextureSlot::createLetterboxTexture(const PixelFrame &frame)
{
    const size_t width = static_cast<size_t>(textureWidth_), height = static_cast<size_t>(textureHeight_);
    // Not value-initialised: every texel is written below.
    const std::unique_ptr<uint8_t[]> staging(new uint8_t[width * height * 4u]);
    static const uint8_t black[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < width * height; ++i) std::memcpy(staging.get() + 4 * i, black, 4);
    const PictureTexels &p = pictureTexels_;
    if (!p.empty())
        for (int y = p.y0; y < p.y1; ++y)
            std::memcpy(staging.get() + (static_cast<size_t>(y) * width + static_cast<size_t>(p.x0)) * 4u,
                        frame.pixels + (static_cast<size_t>(y) * static_cast<size_t>(frame.imageWidth) +
                                        static_cast<size_t>(p.x0)) * 4u,
                        static_cast<size_t>(p.x1 - p.x0) * 4u);
    createTexture(staging.get());
    // Beyond the texture's edges (the bars left and below the picture) black too.
    const GLfloat border[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
}

void TextureSlot::uploadMirroredBlock(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    copyMirroredBlock(frame_->pixels, frame_->imageWidth, mirrorColumns_, mirrorRows_, x, y, width, height,
                      padding_.get());
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, padding_.get());
}

void TextureSlot::bind() const
{
    if (valid_) glBindTexture(GL_TEXTURE_2D, texture_);
}

void TextureSlot::drawQuad() const
{
    if (!valid_) return;
    const UnitProjection unit;
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    bind();
    glBegin(GL_QUADS);
    glTexCoord2f(smin_, tmin_);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(smax_, tmin_);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(smax_, tmax_);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(smin_, tmax_);
    glVertex2f(0.0f, 1.0f);
    glEnd();
}

bool TextureSlot::loadImage(const char *name, const char *path, const std::string &decoderPath)
{
    valid_ = false;
    frame_ = nullptr;
    if (!image_.open(decoderPath)) return false;
    setName(name);
    dirty_ = false;
    std::snprintf(path_, sizeof path_, "%s", path);
    if (!image_.read(path)) return false;
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    texture_ = image_.takeTexture();
    textureWidth_ = image_.textureWidth();
    textureHeight_ = image_.textureHeight();
    components_ = image_.internalFormat();
    uploadFormat_ = GL_RGBA;
    const TextureWindow &window = image_.window();
    smin_ = window.s0;
    smax_ = window.s1;
    tmin_ = window.t0;
    tmax_ = window.t1;
    valid_ = true;
    return true;
}

}  // namespace morux

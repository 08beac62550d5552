#include "texture_slot.h"

#include <cstdio>
#include <memory>

#include "export_table.h"
#include "texture_fit.h"
#include "texture_staging.h"
#include "unit_projection.h"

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

// A slot filled again (an image replacing the feedback texture) gives its
// previous texture back first.
void TextureSlot::createTexture(const void *data)
{
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, components_, textureWidth_, textureHeight_, 0, uploadFormat_, GL_UNSIGNED_BYTE,
                 data);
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

// A still picture that does not cover its texture (its source delivered only
// image width x image height pixels) is uploaded into the texture's corner, so
// that no byte beyond the frame's pixels is read.
void TextureSlot::attachFrame(PixelFrame *frame)
{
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
    if (frame->dynamic) {
        createTexture(nullptr);
        return;
    }
    const bool coversTexture = frame->imageWidth == textureWidth_ && frame->imageHeight == textureHeight_;
    createTexture(coversTexture ? pixels_ : nullptr);
    if (!coversTexture)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame->imageWidth, frame->imageHeight, uploadFormat_,
                        GL_UNSIGNED_BYTE, pixels_);
}

void TextureSlot::refresh()
{
    if (!valid_ || !needsUpdate()) return;
    bind();
    setComponents(frame_->components);
    pixels_ = frame_->pixels;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame_->imageWidth, frame_->imageHeight, refreshFormat_,
                    GL_UNSIGNED_BYTE, pixels_);
    dirty_ = false;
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
    if (!imageLibrary_.open(decoderPath)) {
        std::printf("load library failour\n");
        return false;
    }
    if (!imageLibrary_.bind(MORU_IMG_DECODE_EXPORTS(MORUX_EXPORT_NAME), loader_)) {
        std::printf("load function failour\n");
        return false;
    }
    setName(name);
    dirty_ = false;
    readPicture(path);
    return valid_;
}

// The reader's buffer stays with the slot. A picture that fills its texture is
// uploaded from it; any other through a padded power-of-two copy that is
// dropped after the upload.
void TextureSlot::readPicture(const char *path)
{
    std::snprintf(path_, sizeof path_, "%s", path);
    std::printf("Loading RGB file ..  %s\n", path);
    int width = 0, height = 0, components = 0;
    picture_.reset(loader_(path, &width, &height, &components));
    pixels_ = picture_.get();
    std::printf("RGB file loaded  %s\n", path);
    if (!pixels_ || width < 1 || height < 1) {
        std::fprintf(stderr, "morux: no picture read from %s\n", path);
        return;
    }
    const TextureFit fit = fitImageTexture(width, height);
    textureWidth_ = fit.textureWidth;
    textureHeight_ = fit.textureHeight;
    components_ = internalFormatFor(components);
    uploadFormat_ = GL_RGBA;
    smin_ = fit.smin;
    tmin_ = fit.tmin;
    smax_ = fit.smax;
    tmax_ = fit.tmax;
    if (width == textureWidth_ && height == textureHeight_) {
        createTexture(pixels_);
        return;
    }
    // Not value-initialised: padPicture writes every byte.
    const std::unique_ptr<uint8_t[]> staging(
        new uint8_t[static_cast<size_t>(textureWidth_) * static_cast<size_t>(textureHeight_) * 4u]);
    padPicture(pixels_, width, height, staging.get(), textureWidth_, textureHeight_);
    createTexture(staging.get());
}

}  // namespace morux

// morulib/moviefeed.so: the movie source. Each texture slot that holds a movie
// has its CVideoTexture in the library's table; UpdateFrame brings the slot's
// picture for its running time, straight into the frame's pixels.
#include <array>
#include <cstdio>
#include <memory>
#include <new>

extern "C" {
#include <libavutil/log.h>
}

#include "moruPixelFrame.h"
#include "picture_buffer.h"
#include "texture_fit.h"
#include "video_texture.h"

namespace {

constexpr int kSlotCount = 128;

std::array<std::unique_ptr<morux::CVideoTexture>, kSlotCount> g_textures;

bool slotInTable(const PixelFrame *frame)
{
    return frame->slot >= 0 && frame->slot < kSlotCount;
}

morux::CVideoTexture *textureOf(const PixelFrame *frame)
{
    return slotInTable(frame) ? g_textures[frame->slot].get() : nullptr;
}

}  // namespace

int Initialize(int)
{
    av_log_set_level(AV_LOG_ERROR);
    return 0;
}

int OpenPixelFile(PixelFrame *frame)
{
    std::printf("Loading FFmpeg Movie file ..  %s\n", frame->path);
    if (!slotInTable(frame)) {
        std::printf("PixelFrame slot %d is outside the movie table\n", frame->slot);
        return 1;
    }
    g_textures[frame->slot].reset();
    std::unique_ptr<morux::CVideoTexture> texture(new (std::nothrow) morux::CVideoTexture);
    if (!texture || !texture->open(frame->path)) {
        std::printf("Fail to create Videostream\n");
        return 1;
    }
    std::printf("Succeeded OpenFile\n");
    texture->restore();

    const int width = texture->width();
    const int height = texture->height();
    const int textureWidth = morux::powerOfTwoAtLeast(width, 1);
    const int textureHeight = morux::powerOfTwoAtLeast(height, 1);
    uint8_t *pixels = morux::newOpaqueBlackPicture(textureWidth, textureHeight);
    if (!pixels) {
        std::printf("Out of memory!\n");
        return 1;
    }
    // Rows come top first, so the rectangle runs downwards in t.
    const float sExtent = static_cast<float>(width) / static_cast<float>(textureWidth);
    const float tExtent = static_cast<float>(height) / static_cast<float>(textureHeight);
    morux::handOverPicture(*frame, pixels, true,
                           {width, height, textureWidth, textureHeight, 0.0f, tExtent, sExtent, 0.0f});
    g_textures[frame->slot] = std::move(texture);
    return 0;
}

void Play(PixelFrame *frame)
{
    if (morux::CVideoTexture *texture = textureOf(frame)) texture->play();
}

void Pause(PixelFrame *) {}

void Rewind(PixelFrame *) {}

void UpdateFrame(PixelFrame *frame)
{
    if (morux::CVideoTexture *texture = textureOf(frame)) texture->update(frame->frameTime, frame->pixels);
}

int ClosePixelFile(PixelFrame *)
{
    return 0;
}

void Finalize(PixelFrame *frame)
{
    if (slotInTable(frame)) g_textures[frame->slot].reset();
}

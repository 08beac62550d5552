// morulib/moviefeed.so: the movie source. Each texture slot that holds a movie
// has its CVideoTexture in the library's table; UpdateFrame brings the slot's
// picture for its running time, straight into the frame's pixels.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// MORUX_MOVIE_REPORT=N (N >= 0): each movie says on stderr, when it is closed
// or the library unloads, how many pictures it showed and how many it passed
// over (due, but replaced by a later one in the same display pass: late),
// counted from its update N on (the first N are warm-up).
struct PictureCounts {
    long long updates = 0, shown = 0, passedOver = 0;
};
std::array<PictureCounts, kSlotCount> g_countsAtWarmUp;

long long reportWarmUp()
{
    const char *wanted = std::getenv("MORUX_MOVIE_REPORT");
    if (!wanted || !*wanted) return -1;
    char *end = nullptr;
    const long long updates = std::strtoll(wanted, &end, 10);
    return *end == '\0' && updates >= 0 ? updates : -1;
}

PictureCounts countsOf(const morux::CVideoTexture &texture)
{
    return {static_cast<long long>(texture.updates()), static_cast<long long>(texture.picturesShown()),
            static_cast<long long>(texture.picturesPassedOver())};
}

void reportPictures(int slot)
{
    const morux::CVideoTexture *texture = g_textures[static_cast<size_t>(slot)].get();
    if (!texture || reportWarmUp() < 0) return;
    const PictureCounts now = countsOf(*texture), &before = g_countsAtWarmUp[static_cast<size_t>(slot)];
    std::fprintf(stderr, "moviefeed report: %s: updates=%lld shown=%lld passed_over=%lld\n", texture->path().c_str(),
                 now.updates - before.updates, now.shown - before.shown, now.passedOver - before.passedOver);
}

void closeSlot(int slot)
{
    reportPictures(slot);
    g_textures[static_cast<size_t>(slot)].reset();
    g_countsAtWarmUp[static_cast<size_t>(slot)] = PictureCounts();
}

// Reports the movies still open when the library is unloaded (at exit).
struct ReportAtUnload {
    ~ReportAtUnload()
    {
        for (int slot = 0; slot < kSlotCount; ++slot) reportPictures(slot);
    }
} g_reportAtUnload;

// A texture of compressed blocks before the first picture: opaque black
// (DXT1: both colours 0; DXT5: both alphas 255, colours 0).
uint8_t *newBlackBlocks(size_t bytes, int layout)
{
    auto *blocks = static_cast<uint8_t *>(std::calloc(bytes, 1));
    if (blocks && layout == MORU_PIXEL_LAYOUT_DXT5)
        for (size_t i = 0; i < bytes; i += 16) blocks[i] = blocks[i + 1] = 255;
    return blocks;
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
    closeSlot(frame->slot);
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
    const int layout = texture->chooseBlocks(frame->layoutsOffered, textureWidth, textureHeight);
    if (!texture->startDecoding()) return 1;
    uint8_t *pixels = layout == MORU_PIXEL_LAYOUT_RGBA ? morux::newOpaqueBlackPicture(textureWidth, textureHeight)
                                                       : newBlackBlocks(texture->textureBlockBytes(), layout);
    if (!pixels) {
        std::printf("Out of memory!\n");
        return 1;
    }
    // Rows come top first, so the rectangle runs downwards in t.
    const float sExtent = static_cast<float>(width) / static_cast<float>(textureWidth);
    const float tExtent = static_cast<float>(height) / static_cast<float>(textureHeight);
    morux::handOverPicture(*frame, pixels, true,
                           {width, height, textureWidth, textureHeight, 0.0f, tExtent, sExtent, 0.0f});
    frame->pixelLayout = static_cast<uint8_t>(layout);
    frame->pictureCount = 0;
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
    if (morux::CVideoTexture *texture = textureOf(frame)) {
        texture->update(frame->frameTime, frame->pixels);
        frame->pictureCount = texture->picturesShown();
        static const long long warmUp = reportWarmUp();
        if (warmUp >= 0 && texture->updates() == warmUp) g_countsAtWarmUp[static_cast<size_t>(frame->slot)] = countsOf(*texture);
    }
}

int ClosePixelFile(PixelFrame *)
{
    return 0;
}

void Finalize(PixelFrame *frame)
{
    if (slotInTable(frame)) closeSlot(frame->slot);
}

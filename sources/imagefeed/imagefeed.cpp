// morulib/imagefeed.so: the still-image source. It opens the SGI RGB files of
// the banks' imgs folders and keeps no state: everything about a file lives in
// its frame, and the pixels belong to the frame from OpenPixelFile on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "moruPixelFrame.h"
#include "picture_buffer.h"
#include "sgi_image.h"
#include "texture_fit.h"

namespace {

// Bank images are the files whose names end in "b" or "B" (".rgb").
bool hasImageName(const PixelFrame &frame)
{
    const size_t length = strnlen(frame.name, sizeof frame.name);
    return length > 0 && (frame.name[length - 1] == 'b' || frame.name[length - 1] == 'B');
}

// The picture at the origin of a cleared textureWidth x textureHeight buffer;
// the picture's own buffer when it already has that size. Null when memory is
// exhausted.
uint8_t *padToTexture(morux::SgiImage &image, int textureWidth, int textureHeight)
{
    if (image.width == textureWidth && image.height == textureHeight) return image.pixels.release();
    const size_t textureRow = static_cast<size_t>(textureWidth) * morux::kPictureComponents;
    const size_t pictureRow = static_cast<size_t>(image.width) * morux::kPictureComponents;
    auto *padded = static_cast<uint8_t *>(std::calloc(textureRow * textureHeight, 1));
    if (!padded) return nullptr;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(padded + y * textureRow, image.pixels.get() + y * pictureRow, pictureRow);
    return padded;
}

// Reads the picture at the frame's path into the frame's library fields; the
// reason when it cannot, empty when the frame holds the picture.
std::string readPicture(PixelFrame &frame)
{
    morux::SgiDecodeResult decoded = morux::decodeSgiFile(frame.path);
    if (!decoded.ok()) return decoded.message;
    // One line from whichever thread reads it: the picture is still shown.
    if (const std::string warning = morux::sgiMissingRowsWarning(decoded); !warning.empty())
        std::fprintf(stderr, "imagefeed: %s: %s\n", frame.path, warning.c_str());
    morux::SgiImage &image = decoded.image;
    const int textureWidth = morux::powerOfTwoAtLeast(image.width, 1);
    const int textureHeight = morux::powerOfTwoAtLeast(image.height, 1);
    uint8_t *pixels = padToTexture(image, textureWidth, textureHeight);
    if (!pixels) return "out of memory";
    // The padded buffer is the picture handed over: its rows are texture rows.
    const float smax = static_cast<float>(image.width) / static_cast<float>(textureWidth);
    const float tmax = static_cast<float>(image.height) / static_cast<float>(textureHeight);
    morux::handOverPicture(frame, pixels, false,
                           {textureWidth, textureHeight, textureWidth, textureHeight, 0.0f, 0.0f, smax, tmax});
    return {};
}

}  // namespace

int Initialize(int)
{
    return 0;
}

// Thread-safe: it touches nothing but the frame and the file.
int DecodePixelFile(PixelFrame *frame)
{
    return hasImageName(*frame) && readPicture(*frame).empty() ? 0 : 1;
}

int OpenPixelFile(PixelFrame *frame)
{
    std::printf("Loading RGB file ..  %s\n", frame->path);
    // Only morux's explicit hand-over says that the library fields hold a
    // picture read ahead; whatever else they hold is not looked at.
    const bool readAhead = frame->readAhead == MORU_PIXEL_READ_AHEAD && frame->pixels;
    frame->readAhead = 0;
    if (!hasImageName(*frame)) return 1;
    if (readAhead) return 0;
    const std::string reason = readPicture(*frame);
    if (reason.empty()) return 0;
    std::fprintf(stderr, "imagefeed: %s: %s\n", frame->path, reason.c_str());
    return 1;
}

void Play(PixelFrame *) {}

void Pause(PixelFrame *) {}

void Rewind(PixelFrame *) {}

void UpdateFrame(PixelFrame *) {}

int ClosePixelFile(PixelFrame *)
{
    return 0;
}

void Finalize(PixelFrame *) {}

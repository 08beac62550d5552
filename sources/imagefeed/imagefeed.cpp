// morulib/imagefeed.so: the still-image source. It opens the pictures of the
// banks' imgs folders: PNG, JPEG and WebP files known by their first bytes,
// whatever their names, and SGI RGB files known by their names, as before. It
// keeps no state but the texture limit: everything about a file lives in its
// frame, and the pixels belong to the frame from OpenPixelFile on.
#include <GL/gl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "moruPixelFrame.h"
#include "picture_buffer.h"
#include "picture_decode.h"
#include "sgi_image.h"
#include "texture_fit.h"

namespace {

// Bank images are the files whose names end in "b" or "B" (".rgb").
bool hasImageName(const PixelFrame &frame)
{
    const size_t length = strnlen(frame.name, sizeof frame.name);
    return length > 0 && (frame.name[length - 1] == 'b' || frame.name[length - 1] == 'B');
}

// GL_MAX_TEXTURE_SIZE as Initialize found it; 0 until then (or without a GL
// context), when the readers' own default applies.
std::atomic<int> maxTextureSide{0};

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

// Hands a picture (rows bottom to top) at the origin of its texture-sized
// buffer to the frame: the buffer is the picture handed over, its rows are
// texture rows.
void handOverTexture(PixelFrame &frame, uint8_t *pixels, int width, int height, int textureWidth, int textureHeight)
{
    const float smax = static_cast<float>(width) / static_cast<float>(textureWidth);
    const float tmax = static_cast<float>(height) / static_cast<float>(textureHeight);
    morux::handOverPicture(frame, pixels, false,
                           {textureWidth, textureHeight, textureWidth, textureHeight, 0.0f, 0.0f, smax, tmax});
}

std::string readSgiPicture(PixelFrame &frame)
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
    handOverTexture(frame, pixels, image.width, image.height, textureWidth, textureHeight);
    return {};
}

// A PNG, JPEG or WebP file is read whole (a compressed picture is at most
// the decoded cap large) and decoded within the texture limit.
std::string readCommonPicture(PixelFrame &frame, std::FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) return std::strerror(errno);
    const long size = std::ftell(file);
    if (size < 0) return std::strerror(errno);
    if (static_cast<unsigned long>(size) > morux::kMaxDecodedPictureBytes)
        return "the file is larger than a picture may be decoded (512 MB)";
    std::rewind(file);
    morux::MallocPixels bytes(static_cast<unsigned char *>(std::malloc(static_cast<size_t>(size) + 1)));
    if (!bytes) return "out of memory";
    if (std::fread(bytes.get(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
        return "cannot read the file";
    morux::PictureLimits limits;
    limits.textureBuffer = true;
    if (const int side = maxTextureSide.load(std::memory_order_relaxed); side > 0) limits.maxSide = side;
    morux::DecodedPicture picture = morux::decodePictureMemory(bytes.get(), static_cast<size_t>(size), limits);
    bytes.reset();
    if (!picture.ok()) return picture.error;
    handOverTexture(frame, picture.pixels.release(), picture.width, picture.height, picture.bufferWidth,
                    picture.bufferHeight);
    return {};
}

// How the file's first bytes and its name make it a picture of this source.
enum class Kind { None, Sgi, Common };

Kind pictureKind(const PixelFrame &frame, std::FILE *file)
{
    unsigned char head[12] = {};
    const size_t got = file ? std::fread(head, 1, sizeof head, file) : 0;
    switch (morux::detectPictureFormat(head, got)) {
    case morux::PictureFormat::Png:
    case morux::PictureFormat::Jpeg:
    case morux::PictureFormat::Webp: return Kind::Common;
    case morux::PictureFormat::Sgi:
    case morux::PictureFormat::Unknown: break;
    }
    return hasImageName(frame) ? Kind::Sgi : Kind::None;
}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// Reads the picture at the frame's path into the frame's library fields; the
// reason when it cannot, empty when the frame holds the picture. kind says
// which reader took it (None: the file is no picture of this source).
std::string readPicture(PixelFrame &frame, Kind &kind)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(frame.path, "rb"));
    kind = pictureKind(frame, file.get());
    switch (kind) {
    case Kind::Common: return readCommonPicture(frame, file.get());
    case Kind::Sgi: return readSgiPicture(frame);
    case Kind::None: break;
    }
    return "not a picture";
}

}  // namespace

// Called with the window's GL context current: larger pictures are scaled
// down to the texture limit when read.
int Initialize(int)
{
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    if (side > 0) maxTextureSide.store(side, std::memory_order_relaxed);
    return 0;
}

// Thread-safe: it touches nothing but the frame and the file.
int DecodePixelFile(PixelFrame *frame)
{
    Kind kind = Kind::None;
    return readPicture(*frame, kind).empty() ? 0 : 1;
}

int OpenPixelFile(PixelFrame *frame)
{
    std::printf("Loading RGB file ..  %s\n", frame->path);
    // Only morux's explicit hand-over says that the library fields hold a
    // picture read ahead; whatever else they hold is not looked at.
    const bool readAhead = frame->readAhead == MORU_PIXEL_READ_AHEAD && frame->pixels;
    frame->readAhead = 0;
    if (readAhead) return 0;
    Kind kind = Kind::None;
    const std::string reason = readPicture(*frame, kind);
    if (reason.empty()) return 0;
    if (kind == Kind::None) return 1;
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

// The readers of the common still-picture formats (PNG, JPEG, WebP), chosen by
// the file's first bytes. They deliver what the SGI reader delivers: RGBA, 4
// bytes a pixel, rows bottom to top, in a malloc'd buffer; EXIF orientation
// applied; pictures larger than the texture limit scaled down with a Lanczos
// filter. Thread-safe (nothing shared); no GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sgi_image.h"

namespace morux {

enum class PictureFormat { Unknown, Png, Jpeg, Webp, Sgi };

// The format its first bytes announce; Unknown for fewer than 12 bytes of
// WebP's RIFF header, 8 of PNG's signature or 3 of JPEG's start.
PictureFormat detectPictureFormat(const unsigned char *data, std::size_t size);
const char *pictureFormatName(PictureFormat format);

// A picture's decoded size (width * height * 4 bytes, as its header declares
// it) may be at most this: larger pictures are refused before anything of
// that size is allocated, whatever the texture limit would make of them.
constexpr std::size_t kMaxDecodedPictureBytes = std::size_t{512} << 20;

struct PictureLimits {
    int maxSide = 16384;  // GL_MAX_TEXTURE_SIZE: larger pictures are scaled down to fit
    std::size_t maxDecodedBytes = kMaxDecodedPictureBytes;
    // Deliver the picture at the origin of a buffer whose sides are the
    // powers of two at least its own (its texture), cleared around it.
    bool textureBuffer = false;
};

struct DecodedPicture {
    int width = 0, height = 0;  // after orientation and scaling
    // The buffer's sides: width and height, or their texture's with textureBuffer.
    int bufferWidth = 0, bufferHeight = 0;
    MallocPixels pixels;        // bufferWidth * bufferHeight * 4 bytes, rows bottom to top
    std::string error;          // empty when pixels hold the picture
    bool ok() const { return error.empty(); }
};

// The EXIF orientation (1 to 8) of a block of EXIF data, with or without its
// "Exif\0\0" head; 1 when it holds none or is damaged.
int exifOrientation(const unsigned char *data, std::size_t size);

// top: width x height RGBA rows top to bottom, as the file stores them.
// Answers the picture turned upright for the EXIF orientation (1 to 8; other
// values count as 1), rows bottom to top; its size in width and height
// (swapped for orientations 5 to 8). Null when memory is exhausted.
MallocPixels orientUpright(const unsigned char *top, int &width, int &height, int orientation);

// A picture of which neither side exceeds maxSide, its aspect kept (each side
// at least 1 pixel): the picture itself when it fits, else scaled down with
// libswscale's Lanczos filter. Null when memory is exhausted or the scaler
// refuses.
MallocPixels fitWithinSide(MallocPixels pixels, int &width, int &height, int maxSide);

// Decodes a PNG, JPEG or WebP file held in memory.
DecodedPicture decodePictureMemory(const unsigned char *data, std::size_t size, const PictureLimits &limits);

}  // namespace morux

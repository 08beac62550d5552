/*
 * Turns an imported picture file into packed 8-bit RGBA rows, top row first, choosing the decoder
 * by the file's extension. decodeImage first checks that the path names a regular file, then hands
 * PNG names to libpng's simplified reader and SGI names to the project's SGI loader. Each decoder
 * fills width, height and rgba, or sets error and returns false.
 */
#include "isf_image.h"

#include <png.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "sgi_load.h"

namespace morux_isf {

namespace {

// Case-insensitive only because the tails passed in are lower case: each character of s is lowered
// before comparing, so "PIC.PNG" matches ".png".
bool endsWith(const std::string &s, const char *tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

bool decodePng(const std::string &path, DecodedImage &image, std::string &error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    // With format set to PNG_FORMAT_RGBA, libpng converts any colour type to four bytes per pixel,
    // so PNG_IMAGE_SIZE below is width * height * 4; the size check runs before that buffer is
    // allocated.
    if (png.width == 0 || png.height == 0 || png.width > 8192 || png.height > 8192) {
        png_image_free(&png);
        error = path + ": picture larger than 8192 or empty";
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

// The SGI reader gives rows bottom first; turned over to match PNG.
bool decodeSgi(const std::string &path, DecodedImage &image, std::string &error)
{
    int components = 0;
    unsigned char *pixels = morux::loadSgiOrExit(path.c_str(), &image.width, &image.height, &components);
    if (pixels == nullptr || image.width <= 0 || image.height <= 0) {
        std::free(pixels);
        error = path + ": not a readable SGI picture";
        return false;
    }
    const size_t row = static_cast<size_t>(image.width) * 4;
    image.rgba.resize(row * static_cast<size_t>(image.height));
    // Source row y goes to destination row height - 1 - y: with height 3, row 0 lands in row 2 and
    // row 2 in row 0.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.rgba[row * static_cast<size_t>(image.height - 1 - y)], pixels + row * static_cast<size_t>(y), row);
    std::free(pixels);
    return true;
}

}  // namespace

bool decodeImage(const std::string &path, DecodedImage &image, std::string &error)
{
    struct stat st;
    // A directory named like a picture fails here with "no such file" and never reaches a decoder.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": no such file";
        return false;
    }
    if (endsWith(path, ".png")) return decodePng(path, image, error);
    if (endsWith(path, ".rgb") || endsWith(path, ".rgba") || endsWith(path, ".sgi") || endsWith(path, ".bw"))
        return decodeSgi(path, image, error);
    error = path + ": only PNG and SGI pictures can be imported";
    return false;
}

}  // namespace morux_isf

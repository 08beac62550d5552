/*
 * Reads the RGB back buffer into memory and writes it through libpng, flipping the rows so the
 * picture is upright.
 */
#include "png_snapshot.h"

#include <GL/gl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace morux {

bool writeBackBufferPng(const std::string &path, int width, int height)
{
    // Computed in size_t so a large width * height * 3 cannot overflow int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    // Alignment 1 keeps rows packed at width * 3 bytes; at the default 4, a 1366-wide row of 4098
    // bytes would be padded to 4100 and the row indexing below would drift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        std::fprintf(stderr, "snapshot: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fprintf(stderr, "snapshot: out of memory for %s\n", path.c_str());
        return false;
    }
    // libpng jumps back here on a write error; the file is closed when file goes out of scope.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "snapshot: failed writing %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL returns the bottom row first, so rows are written from the last one up.
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, &pixels[static_cast<size_t>(row) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace morux

// Renders the bitmap font ascii.rgb: a 16 x 8 grid of 32 x 64 cells holding
// the characters 32 to 126 of a monospace TrueType font, white with the
// glyph coverage as alpha (grid row 0 at the top of the image, space first).
//   make_font FONT.ttf OUT.rgb
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

#include "sgi_writer.h"

namespace {

constexpr int kColumns = 16, kRows = 8;
constexpr int kCellWidth = 32, kCellHeight = 64;
constexpr int kWidth = kColumns * kCellWidth, kHeight = kRows * kCellHeight;
constexpr int kPixelSize = 46;  // the em; the mono advance is about 0.6 em, 28 px
constexpr int kBaseline = 18;   // pixels above the cell's bottom edge

// Coverage of one glyph, added into the RGBA image (rows bottom to top).
void blitGlyph(const FT_Bitmap &bitmap, int left, int top, int cellX, int cellY, std::vector<unsigned char> &rgba)
{
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = cellY + kBaseline + top - static_cast<int>(row) - 1;
        if (y < cellY || y >= cellY + kCellHeight) continue;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = cellX + left + static_cast<int>(col);
            if (x < cellX || x >= cellX + kCellWidth) continue;
            unsigned char *pixel = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_font FONT.ttf OUT.rgb\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "make_font: cannot open the font %s\n", argv[1]);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);

    // White everywhere, so linear filtering at glyph edges never darkens.
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;

    for (int code = 33; code < 127; ++code) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
            std::fprintf(stderr, "make_font: the font has no glyph for %d\n", code);
            return 1;
        }
        const FT_GlyphSlot glyph = face->glyph;
        const int k = code - 32;
        const int cellX = (k % kColumns) * kCellWidth;
        const int cellY = kHeight - (k / kColumns + 1) * kCellHeight;
        const int advance = static_cast<int>(glyph->advance.x >> 6);
        const int left = glyph->bitmap_left + (kCellWidth - advance) / 2;
        blitGlyph(glyph->bitmap, left, glyph->bitmap_top, cellX, cellY, rgba);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (!morux::writeSgi(argv[2], kWidth, kHeight, 4, rgba.data(), morux::PixelLayout::Rgba,
                         morux::SgiStorage::RunLength)) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}

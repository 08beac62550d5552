/*
 * Encodes pixels as an SGI RGB file in memory, one byte a channel, and writes it out. encodeSgi
 * fills the 512-byte header, then appends each row of channel 0, then channel 1 and so on, each
 * gathered out of the caller's interleaved pixels and stored verbatim or run-length. For
 * run-length storage the start and length tables follow the header and are filled as rows are
 * appended. writeSgi encodes before opening the path, so a throwing call creates no file.
 */
#include "sgi_writer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace morux {

namespace {

constexpr int kMagic = 474;
constexpr std::size_t kHeaderBytes = 512;
// A count byte holds the run length in its low seven bits and marks literal runs with 0x80, so no
// run may exceed 127.
constexpr std::size_t kMaxRun = 127;
constexpr int kMaxSide = 65535;

void putBigEndian16(unsigned char *p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void putBigEndian32(unsigned char *p, std::uint32_t v)
{
    putBigEndian16(p, v >> 16);
    putBigEndian16(p + 2, v & 0xFFFFu);
}

// One channel row gathered out of the caller's pixels.
std::vector<unsigned char> channelRow(const unsigned char *pixels, std::size_t width, std::size_t y,
                                      std::size_t bytesPerPixel, std::size_t offset)
{
    std::vector<unsigned char> row(width);
    const unsigned char *p = pixels + y * width * bytesPerPixel + offset;
    for (std::size_t x = 0; x < width; ++x, p += bytesPerPixel)
        row[x] = *p;
    return row;
}

// Runs of three or more equal bytes become repeat runs, the rest literal
// runs; a zero count ends the row.
void appendRunLengthRow(std::vector<unsigned char> &out, const std::vector<unsigned char> &row)
{
    const std::size_t n = row.size();
    // Equal bytes from i on, i itself included, capped at kMaxRun: for 5 5 5 7 it gives 3 at i = 0
    // and 1 at i = 3.
    auto repeatsAt = [&](std::size_t i) {
        std::size_t j = i + 1;
        while (j < n && row[j] == row[i] && j - i < kMaxRun)
            ++j;
        return j - i;
    };
    std::size_t i = 0;
    while (i < n) {
        const std::size_t repeats = repeatsAt(i);
        // For 5 5 5 7 8 this appends 3 5, then the literal run 0x82 7 8, then the closing 0.
        if (repeats >= 3) {
            out.push_back(static_cast<unsigned char>(repeats));
            out.push_back(row[i]);
            i += repeats;
            continue;
        }
        const std::size_t start = i;
        // A literal run stops where three equal bytes begin, leaving them to a repeat run.
        while (i < n && i - start < kMaxRun && repeatsAt(i) < 3)
            ++i;
        out.push_back(static_cast<unsigned char>(0x80u | (i - start)));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(start), row.begin() + static_cast<std::ptrdiff_t>(i));
    }
    out.push_back(0);
}

}  // namespace

std::vector<unsigned char> encodeSgi(int width, int height, int channels, const unsigned char *pixels,
                                     PixelLayout layout, SgiStorage storage)
{
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || channels < 1 || channels > 4)
        throw std::invalid_argument("SGI picture must be 1 to 65535 pixels a side with 1 to 4 channels");

    const std::size_t xsize = static_cast<std::size_t>(width);
    const std::size_t ysize = static_cast<std::size_t>(height);
    const std::size_t zsize = static_cast<std::size_t>(channels);
    const bool rgba = layout == PixelLayout::Rgba;
    // Rgba pixels are 4 bytes wide whatever channels says; other layouts are packed at channels
    // bytes a pixel. Grey-alpha alpha comes from byte 3 or byte 1.
    const std::size_t bytesPerPixel = rgba ? 4 : zsize;
    const std::size_t greyAlphaOffset = rgba ? 3 : 1;

    std::vector<unsigned char> out(kHeaderBytes, 0);
    putBigEndian16(&out[0], kMagic);
    out[2] = storage == SgiStorage::RunLength ? 1 : 0;
    out[3] = 1;
    // Dimension field: 3 for several channels, 2 for one channel over several rows, 1 for a single
    // row.
    putBigEndian16(&out[4], zsize > 1 ? 3 : (ysize > 1 ? 2 : 1));
    putBigEndian16(&out[6], static_cast<unsigned>(xsize));
    putBigEndian16(&out[8], static_cast<unsigned>(ysize));
    putBigEndian16(&out[10], static_cast<unsigned>(zsize));
    putBigEndian32(&out[16], 255);  // pixmax; pixmin at 12 stays 0

    const std::size_t tableEntries = ysize * zsize;
    const std::size_t tablesAt = out.size();
    // Two zeroed tables of ysize * zsize 4-byte entries, row starts then row lengths, indexed y +
    // z * ysize as the reader indexes them.
    if (storage == SgiStorage::RunLength)
        out.resize(tablesAt + 8 * tableEntries, 0);

    for (std::size_t z = 0; z < zsize; ++z) {
        const std::size_t offset = zsize == 2 && z == 1 ? greyAlphaOffset : z;
        for (std::size_t y = 0; y < ysize; ++y) {
            const std::vector<unsigned char> row = channelRow(pixels, xsize, y, bytesPerPixel, offset);
            if (storage == SgiStorage::Verbatim) {
                out.insert(out.end(), row.begin(), row.end());
                continue;
            }
            const std::size_t start = out.size();
            appendRunLengthRow(out, row);
            // Table entries hold 32-bit offsets, so the file may not pass UINT32_MAX; the check
            // follows each appended row.
            if (out.size() > UINT32_MAX)
                throw std::length_error("SGI run-length file would exceed 4 GiB");
            const std::size_t entry = y + z * ysize;
            putBigEndian32(&out[tablesAt + 4 * entry], static_cast<std::uint32_t>(start));
            // The length includes the row's closing zero count.
            putBigEndian32(&out[tablesAt + 4 * (tableEntries + entry)], static_cast<std::uint32_t>(out.size() - start));
        }
    }
    return out;
}

bool writeSgi(const std::string &path, int width, int height, int channels, const unsigned char *pixels,
              PixelLayout layout, SgiStorage storage)
{
    const std::vector<unsigned char> bytes = encodeSgi(width, height, channels, pixels, layout, storage);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // fclose is called here rather than by the deleter so that a failing flush makes the answer
    // false.
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace morux

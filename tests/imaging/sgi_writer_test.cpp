// The SGI RGB writer: every channel count, both storages and both pixel
// layouts read back unchanged; ImageMagick reads the files as we do.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "sgi_image.h"
#include "sgi_test_files.h"
#include "sgi_writer.h"

namespace {

using morux::PixelLayout;
using morux::SgiStorage;
using morux_test::Bytes;

// 300 columns make the flat stretch x < 200 longer than 127, so it needs more than one run.
constexpr int kWidth = 300;
constexpr int kHeight = 3;

// Long flat stretches (runs over 127), pairs and noise, different per channel.
unsigned char sample(int x, int y, int channel)
{
    // Columns 0 to 199 are flat per row and channel, 200 to 239 change every second column
    // (pairs), and the rest is noise.
    if (x < 200)
        return static_cast<unsigned char>(channel * 40 + y);
    if (x < 240)
        return static_cast<unsigned char>(x / 2 + channel);
    return static_cast<unsigned char>((x * 37 + y * 11 + channel * 5) & 0xFF);
}

Bytes samplePixels(int bytesPerPixel)
{
    Bytes pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                pixels.push_back(sample(x, y, c));
    return pixels;
}

constexpr unsigned char kOpaque = 255;

// What the reader must give back for the sample stored with `channels`.
Bytes expectedRgba(int channels, PixelLayout layout)
{
    // In Rgba layout a source pixel always has 4 bytes, with alpha at index 3. Packed two-channel
    // pixels are grey then alpha, so alpha is at index 1.
    const int alphaChannel = layout == PixelLayout::Rgba ? 3 : 1;
    Bytes rgba;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // One and two channels decode as grey copied to R, G and B; only two channels carry
            // alpha.
            if (channels <= 2) {
                const unsigned char grey = sample(x, y, 0);
                rgba.insert(rgba.end(), {grey, grey, grey, channels == 2 ? sample(x, y, alphaChannel) : kOpaque});
            } else {
                rgba.insert(rgba.end(), {sample(x, y, 0), sample(x, y, 1), sample(x, y, 2),
                                         channels == 4 ? sample(x, y, 3) : kOpaque});
            }
        }
    }
    return rgba;
}

Bytes decodedPixels(const Bytes &file, int channels)
{
    const morux::SgiDecodeResult r = morux::decodeSgiMemory(file.data(), file.size());
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.image.width, kWidth);
    EXPECT_EQ(r.image.height, kHeight);
    EXPECT_EQ(r.image.components, channels);
    // Returns empty on failure, so the comparison fails instead of reading a null buffer.
    if (!r.ok())
        return {};
    return Bytes(r.image.pixels.get(), r.image.pixels.get() + kWidth * kHeight * 4);
}

using RoundTrip = std::tuple<int, SgiStorage, PixelLayout>;

class SgiWriterRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(SgiWriterRoundTrip, ReadsBackWhatWasWritten)
{
    const auto [channels, storage, layout] = GetParam();
    // Rgba layout reads 4 source bytes a pixel whatever the channel count; Packed reads `channels`
    // bytes.
    const Bytes source = samplePixels(layout == PixelLayout::Rgba ? 4 : channels);
    const Bytes file = morux::encodeSgi(kWidth, kHeight, channels, source.data(), layout, storage);
    // Byte 2 of the header is the storage byte: 1 for run-length, 0 for verbatim.
    EXPECT_EQ(file[2], storage == SgiStorage::RunLength ? 1 : 0);
    EXPECT_EQ(decodedPixels(file, channels), expectedRgba(channels, layout));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SgiWriterRoundTrip,
                         testing::Combine(testing::Values(1, 2, 3, 4),
                                          testing::Values(SgiStorage::Verbatim, SgiStorage::RunLength),
                                          testing::Values(PixelLayout::Packed, PixelLayout::Rgba)));

TEST(SgiWriter, RunLengthShrinksFlatPictures)
{
    const Bytes flat(256 * 256 * 3, 90);
    const auto verbatim = morux::encodeSgi(256, 256, 3, flat.data(), PixelLayout::Packed, SgiStorage::Verbatim);
    const auto runLength = morux::encodeSgi(256, 256, 3, flat.data(), PixelLayout::Packed, SgiStorage::RunLength);
    // Verbatim is the 512-byte header plus 256 x 256 x 3 = 196,608 bytes, 197,120 in all. The
    // run-length file must be under a tenth of that.
    EXPECT_EQ(verbatim.size(), 512u + flat.size());
    EXPECT_LT(runLength.size() * 10, verbatim.size());
}

TEST(SgiWriter, RefusesSizesTheFormatCannotHold)
{
    const Bytes pixel(4, 0);
    // Zero width or height, a width of 65536 that the 16-bit size field cannot store, and 0 or 5
    // channels must all throw.
    for (const auto &[width, height, channels] : {std::tuple{0, 1, 1}, std::tuple{1, 0, 1}, std::tuple{65536, 1, 1},
                                                  std::tuple{1, 1, 0}, std::tuple{1, 1, 5}}) {
        EXPECT_THROW(morux::encodeSgi(width, height, channels, pixel.data(), PixelLayout::Rgba, SgiStorage::Verbatim),
                     std::invalid_argument);
    }
}

TEST(SgiWriter, WritesTheFileAndReportsAnUnwritablePath)
{
    const morux_test::TempDir dir;
    const Bytes source = samplePixels(4);
    ASSERT_TRUE(morux::writeSgi(dir.file("out.rgb"), kWidth, kHeight, 4, source.data(), PixelLayout::Rgba,
                                SgiStorage::RunLength));
    const morux::SgiDecodeResult r = morux::decodeSgiFile(dir.file("out.rgb"));
    ASSERT_TRUE(r.ok());
    // With 4 channels the decoded RGBA equals the source byte for byte, alpha included.
    EXPECT_EQ(Bytes(r.image.pixels.get(), r.image.pixels.get() + source.size()), source);
    // A path in a folder that does not exist makes writeSgi return false rather than throw.
    EXPECT_FALSE(morux::writeSgi(dir.file("no/such/folder.rgb"), kWidth, kHeight, 4, source.data(),
                                 PixelLayout::Rgba, SgiStorage::RunLength));
}

// ImageMagick as an independent reader: it gives the rows top first.
Bytes readWithImageMagick(const std::string &path)
{
    // ImageMagick's stderr is discarded, so a failure shows only as output that does not match.
    const std::string command = "convert 'sgi:" + path + "' -depth 8 rgba:- 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    Bytes out;
    unsigned char buffer[4096];
    // Reads until fread returns 0. A null pipe leaves the result empty.
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    return out;
}

TEST(SgiWriter, ImageMagickReadsTheWrittenFiles)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const morux_test::TempDir dir;
    for (const auto &[channels, storage] : {std::pair{4, SgiStorage::RunLength}, std::pair{3, SgiStorage::Verbatim},
                                            std::pair{1, SgiStorage::RunLength}}) {
        const Bytes source = samplePixels(4);
        const std::string path = dir.file("magick.rgb");
        ASSERT_TRUE(morux::writeSgi(path, kWidth, kHeight, channels, source.data(), PixelLayout::Rgba, storage));
        const Bytes expected = expectedRgba(channels, PixelLayout::Rgba);
        Bytes topFirst;
        // Reverses rows into ImageMagick's top-first order before comparing.
        for (int y = kHeight - 1; y >= 0; --y)
            topFirst.insert(topFirst.end(), expected.begin() + y * kWidth * 4, expected.begin() + (y + 1) * kWidth * 4);
        EXPECT_EQ(readWithImageMagick(path), topFirst) << channels << " channels";
    }
}

}  // namespace

// The SGI RGB reader: channel layouts, run-length rows, storage bytes, and the
// files it must refuse or clip without reading or writing out of bounds.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "sgi_image.h"
#include "sgi_load.h"
#include "sgi_test_files.h"
#include "sgi_writer.h"

namespace {

using morux::SgiDecodeResult;
using morux::SgiError;
using morux_test::Bytes;
using morux_test::concat;
using morux_test::runLengthFile;
using morux_test::sgiHeader;

// Decodes bytes held in memory, so each case builds its file without touching the disk.
SgiDecodeResult decode(const Bytes &file) { return morux::decodeSgiMemory(file.data(), file.size()); }

Bytes pixelsOf(const SgiDecodeResult &r)
{
    // The decoded buffer is RGBA, width * height * 4 bytes, whatever the stored channel count. The
    // size_t casts keep the product from overflowing int.
    const std::size_t n = static_cast<std::size_t>(r.image.width) * static_cast<std::size_t>(r.image.height) * 4;
    return Bytes(r.image.pixels.get(), r.image.pixels.get() + n);
}

TEST(SgiReader, VerbatimRgbStoresChannelByChannel)
{
    // Verbatim storage keeps each channel as its own plane, red {10, 20}, then green {30, 40},
    // then blue {50, 60}. So pixel 0 is {10, 30, 50} and pixel 1 is {20, 40, 60}, each with alpha
    // 255 added.
    const SgiDecodeResult r = decode(concat(sgiHeader(0, 2, 1, 3), {10, 20, 30, 40, 50, 60}));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.image.width, 2);
    EXPECT_EQ(r.image.height, 1);
    EXPECT_EQ(r.image.components, 3);
    EXPECT_EQ(pixelsOf(r), (Bytes{10, 30, 50, 255, 20, 40, 60, 255}));
}

struct ChannelCase {
    // The channel count written to the header's zsize field.
    unsigned zsize;
    Bytes channelBytes;  // one pixel, channel by channel
    // The RGBA bytes the reader must produce.
    Bytes pixel;
};

class SgiChannels : public testing::TestWithParam<ChannelCase> {};

TEST_P(SgiChannels, MapsStoredChannelsToRgba)
{
    const ChannelCase &c = GetParam();
    Bytes file = sgiHeader(0, 1, 1, c.zsize);
    file.insert(file.end(), c.channelBytes.begin(), c.channelBytes.end());
    const SgiDecodeResult r = decode(file);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.image.components, static_cast<int>(c.zsize));
    EXPECT_EQ(pixelsOf(r), c.pixel);
}

// zsize 0 and 1 both read one grey channel, copied to R, G and B. zsize 2 takes alpha from the
// second channel. zsize 5 keeps the first four channels and drops the fifth. components echoes
// zsize as stored, even 0 and 5.
INSTANTIATE_TEST_SUITE_P(Layouts, SgiChannels,
                         testing::Values(ChannelCase{0, {77}, {77, 77, 77, 255}},
                                         ChannelCase{1, {77}, {77, 77, 77, 255}},
                                         ChannelCase{2, {77, 9}, {77, 77, 77, 9}},
                                         ChannelCase{3, {1, 2, 3}, {1, 2, 3, 255}},
                                         ChannelCase{4, {1, 2, 3, 4}, {1, 2, 3, 4}},
                                         ChannelCase{5, {1, 2, 3, 4, 5}, {1, 2, 3, 4}}));

TEST(SgiReader, RowsRunBottomToTopInFileOrder)
{
    // In a 1 x 3 grey picture, the first stored row is the bottom one and lands first in the
    // output; rows are not flipped to top-first order.
    const SgiDecodeResult r = decode(concat(sgiHeader(0, 1, 3, 1), {5, 6, 7}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(pixelsOf(r), (Bytes{5, 5, 5, 255, 6, 6, 6, 255, 7, 7, 7, 255}));
}

TEST(SgiReader, RunLengthRowExpandsLiteralAndRepeatRuns)
{
    // Count byte 0x83 has its high bit set: a literal run copying the 3 bytes 1, 2, 3. Count 0x02
    // repeats the next byte, 9, twice. 0x00 ends the row, for 5 pixels in all.
    const SgiDecodeResult r = decode(runLengthFile(5, {{0x83, 1, 2, 3, 0x02, 9, 0x00}}));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(pixelsOf(r), (Bytes{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 9, 9, 9, 255, 9, 9, 9, 255}));
}

TEST(SgiReader, RunLengthRowsShareStoredBytes)
{
    // Both table entries point at one stored row.
    Bytes file = sgiHeader(1, 2, 2, 1);
    // The 512-byte header plus tables of 2 rows x 2 entries x 4 bytes put row data at 528. Both
    // starts are 528 and both lengths 4, so each row decodes the same stored bytes: 42 repeated
    // twice, then the end marker.
    for (std::uint32_t v : {528u, 528u, 4u, 4u})
        morux_test::appendBigEndian32(file, v);
    file = concat(file, {0x02, 42, 0x00, 0x00});
    const SgiDecodeResult r = decode(file);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(pixelsOf(r), (Bytes{42, 42, 42, 255, 42, 42, 42, 255, 42, 42, 42, 255, 42, 42, 42, 255}));
}

TEST(SgiReader, StorageByteTwoReadsAsVerbatim)
{
    // Storage byte 2 is neither 0 nor 1, yet the file still decodes as verbatim, giving pixels 11
    // and 22.
    const SgiDecodeResult r = decode(concat(sgiHeader(2, 2, 1, 1), {11, 22}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(pixelsOf(r), (Bytes{11, 11, 11, 255, 22, 22, 22, 255}));
}

// Files the reader refuses: the reason and whether the header was reported.
struct RefusedCase {
    const char *what;
    Bytes file;
    // The SgiError the reader must report.
    SgiError error;
    // Whether width, height and components were filled from a parsed header.
    bool headerRead;
    // A fragment that must appear somewhere in the message.
    const char *messagePart;
};

class SgiRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(SgiRefused, AnswersNoPixelsAndTellsWhy)
{
    const RefusedCase &c = GetParam();
    const SgiDecodeResult r = decode(c.file);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.headerRead, c.headerRead);
    // A refused file must hand back no pixel buffer.
    EXPECT_EQ(r.image.pixels, nullptr);
    EXPECT_NE(r.message.find(c.messagePart), std::string::npos) << r.message;
}

Bytes absurdPicture()
{
    // The header claims 65535 x 65535 x 4, which is 17,179,344,900 bytes of pixels (about 16 GiB),
    // in a 600-byte file padded with 0xAB. The reader must refuse it by size rather than allocate.
    Bytes file = sgiHeader(0, 65535, 65535, 4);
    file.resize(600, 0xAB);
    return file;
}

// Files shorter than the header fail before it is parsed, so headerRead is false. Magic 475 is
// parsed and then rejected, since the header helper writes 474 by default. A zero width or height
// means no pixels. 16384 x 16384 x 4 is exactly 1 GiB of pixels; it is refused as too large even
// though the file is only a header.
INSTANTIATE_TEST_SUITE_P(
    BadInput, SgiRefused,
    testing::Values(
        RefusedCase{"empty", {}, SgiError::Malformed, false, "too short"},
        RefusedCase{"half header", {0x01, 0xDA, 0, 1, 0, 3}, SgiError::Malformed, false, "too short"},
        RefusedCase{"magic", concat(sgiHeader(0, 1, 1, 1, 1, 475), {0}), SgiError::Malformed, true, "magic 475"},
        RefusedCase{"no width", sgiHeader(0, 0, 5, 1), SgiError::Malformed, true, "no pixels"},
        RefusedCase{"no height", sgiHeader(1, 5, 0, 1), SgiError::Malformed, true, "no pixels"},
        RefusedCase{"absurd size", absurdPicture(), SgiError::PixelsTooLarge, true, "too large"},
        RefusedCase{"16384 square from a header", sgiHeader(1, 16384, 16384, 4), SgiError::PixelsTooLarge, true,
                    "too large"}),
    morux_test::caseName<RefusedCase>);

TEST(SgiReader, AbsurdSizeStillReportsTheHeader)
{
    // Even a file refused for its size still reports the dimensions read from its header.
    const SgiDecodeResult r = decode(absurdPicture());
    EXPECT_EQ(r.image.width, 65535);
    EXPECT_EQ(r.image.height, 65535);
    EXPECT_EQ(r.image.components, 4);
}

// Damaged files the reader still decodes, clipping to what the file holds
// and to the row width; bytes the file lacks read as 0, and the rows that a
// file cut short lacks are counted.
struct ClippedCase {
    const char *what;
    Bytes file;
    // Only channel 0 is checked, since every case here has one grey channel copied to R, G and B.
    Bytes grey;  // channel 0 of every pixel, bottom row first
    // How many rows the reader reports as absent from the file.
    std::size_t missingRows;
};

class SgiClipped : public testing::TestWithParam<ClippedCase> {};

TEST_P(SgiClipped, DecodesWhatTheFileHolds)
{
    const ClippedCase &c = GetParam();
    const SgiDecodeResult r = decode(c.file);
    ASSERT_TRUE(r.ok()) << r.message;
    const Bytes pixels = pixelsOf(r);
    // The size check also confirms the decoded width and height match the case.
    ASSERT_EQ(pixels.size(), c.grey.size() * 4);
    for (std::size_t i = 0; i < c.grey.size(); ++i)
        EXPECT_EQ(pixels[4 * i], c.grey[i]) << "pixel " << i;
    EXPECT_EQ(r.missingRows, c.missingRows);
}

Bytes truncatedTables()
{
    // Two rows need 512 + 16 bytes of tables. Cutting the file to 518 bytes keeps only 6 bytes of
    // the start table, so neither row can be located: both read as 0 and both count as missing.
    Bytes file = runLengthFile(2, {{0x02, 8, 0}, {0x02, 9, 0}});
    file.resize(512 + 6);
    return file;
}

Bytes cut(Bytes file, std::size_t dropped)
{
    // Drops the last `dropped` bytes of the file.
    file.resize(file.size() - dropped);
    return file;
}

Bytes startBeyondFile()
{
    // One 2 x 1 run-length row whose table says it starts at 100000 with length 3. The file ends
    // at byte 520, so the row reads as 0 and counts as missing.
    Bytes file = sgiHeader(1, 2, 1, 1);
    for (std::uint32_t v : {100000u, 3u})
        morux_test::appendBigEndian32(file, v);
    return file;
}

// A repeat of 5 into a 3-wide row stops at 3, and a literal of 5 copies only 3. A length of
// 0xFFFFFFFF is clipped to the row and is not counted missing, but a length of 4096 past the
// file's end is. "two bytes verbatim cut": 2 x 2 at 2 bytes a value needs 8 bytes. The 5 bytes
// given hold the high bytes 1, 2 and 3, so the fourth value reads 0 and one row is missing. "run
// length tables cut": 534 - 14 = 520 bytes keeps only the start table.
INSTANTIATE_TEST_SUITE_P(
    BadInput, SgiClipped,
    testing::Values(
        ClippedCase{"repeat past width", runLengthFile(3, {{0x05, 7, 0x00}, {0x83, 1, 2, 3, 0}}), {7, 7, 7, 1, 2, 3}, 0},
        ClippedCase{"literal past width", runLengthFile(3, {{0x85, 1, 2, 3, 4, 5, 0}, {0x03, 6, 0}}), {1, 2, 3, 6, 6, 6},
                    0},
        ClippedCase{"literal past stored length", runLengthFile(4, {{0x84, 1, 2}}), {1, 2, 0, 0}, 0},
        ClippedCase{"repeat without its byte", runLengthFile(2, {{0x02}}), {0, 0}, 0},
        ClippedCase{"no end marker", runLengthFile(2, {{0x01, 4}, {0x01, 5}}), {4, 0, 5, 0}, 0},
        ClippedCase{"length beyond the row buffer", runLengthFile(2, {{0x02, 3, 0}}, {0xFFFFFFFFu}), {3, 3}, 0},
        ClippedCase{"length beyond the file", runLengthFile(2, {{0x82, 1}}, {4096}), {1, 0}, 1},
        ClippedCase{"start beyond the file", startBeyondFile(), {0, 0}, 1},
        ClippedCase{"tables cut short", truncatedTables(), {0, 0, 0, 0}, 2},
        ClippedCase{"short verbatim", concat(sgiHeader(0, 2, 2, 1), {1, 2, 3}), {1, 2, 3, 0}, 1},
        ClippedCase{"verbatim without data", sgiHeader(0, 2, 1, 1), {0, 0}, 1},
        ClippedCase{"whole verbatim", concat(sgiHeader(0, 2, 3, 1), {1, 2, 3, 4, 5, 6}), {1, 2, 3, 4, 5, 6}, 0},
        ClippedCase{"verbatim cut in the second row", concat(sgiHeader(0, 2, 3, 1), {1, 2, 3}), {1, 2, 3, 0, 0, 0}, 2},
        // Three channels: the third row of the last channel is cut.
        ClippedCase{"verbatim rgb cut in the last channel",
                    cut(concat(sgiHeader(0, 1, 3, 3), {1, 2, 3, 4, 5, 6, 7, 8, 9}), 1), {1, 2, 3}, 1},
        ClippedCase{"run length cut in the last row",
                    cut(runLengthFile(2, {{0x02, 7, 0}, {0x02, 8, 0}, {0x82, 5, 6, 0}}), 2), {7, 7, 8, 8, 5, 0}, 1},
        ClippedCase{"run length whole row before the cut", cut(runLengthFile(2, {{0x02, 7, 0}, {0x02, 8, 0}}), 1),
                    {7, 7, 8, 8}, 0},
        ClippedCase{"run length tables cut", cut(runLengthFile(1, {{0x01, 7, 0}, {0x01, 8, 0}}), 14), {0, 0}, 2},
        ClippedCase{"two bytes verbatim cut", concat(sgiHeader(0, 2, 2, 1, 2), {1, 0, 2, 0, 3}), {1, 2, 3, 0}, 1}),
    morux_test::caseName<ClippedCase>);

// Pictures of 2 MB of pixels and more get a buffer of their own kind (aligned
// for huge pages); below, around and well above that size every pixel comes
// back, and the buffer goes back with free().
class SgiLargePicture : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SgiLargePicture, DecodesEveryPixel)
{
    const auto [width, height] = GetParam();
    Bytes rgba;
    rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Low bytes of x and y, a slowly changing x / 64 + y that gives long runs, and x ^ y as noise,
    // so every channel differs.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                     static_cast<unsigned char>(x / 64 + y), static_cast<unsigned char>(x ^ y)});
    // Encodes through the project's own writer with run-length storage, so the test depends on
    // encodeSgi reading back correctly.
    const Bytes file = morux::encodeSgi(width, height, 4, rgba.data(), morux::PixelLayout::Rgba,
                                        morux::SgiStorage::RunLength);
    const SgiDecodeResult r = decode(file);
    ASSERT_TRUE(r.ok()) << r.message;
    // EXPECT_TRUE on == keeps a mismatch from printing both multi-megabyte buffers.
    EXPECT_TRUE(pixelsOf(r) == rgba);
}

// 511 x 1024 x 4 = 2,093,056 bytes, just under 2 MiB (2,097,152). 512 x 1024 x 4 is exactly 2 MiB.
// 1000 x 700 x 4 = 2,800,000 bytes. 1024 x 1024 x 4 is 4 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, SgiLargePicture,
                         testing::Values(std::make_pair(511, 1024), std::make_pair(512, 1024),
                                         std::make_pair(1000, 700), std::make_pair(1024, 1024)));

TEST(SgiReader, DecodesAFileFromItsPath)
{
    const morux_test::TempDir dir;
    const std::string path = dir.write("grey.rgb", concat(sgiHeader(0, 2, 1, 1), {3, 4}));
    const SgiDecodeResult r = morux::decodeSgiFile(path);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(pixelsOf(r), (Bytes{3, 3, 3, 255, 4, 4, 4, 255}));
}

TEST(SgiReader, FileThatCannotBeReadGivesTheSystemError)
{
    const morux_test::TempDir dir;
    const SgiDecodeResult missing = morux::decodeSgiFile(dir.file("missing.rgb"));
    EXPECT_EQ(missing.error, SgiError::CannotOpen);
    EXPECT_EQ(missing.systemError, ENOENT);
    EXPECT_FALSE(missing.headerRead);

    // A file name of "" gives the folder's own path with a trailing slash, so opening it fails
    // with EISDIR.
    const SgiDecodeResult folder = morux::decodeSgiFile(dir.file(""));
    EXPECT_EQ(folder.error, SgiError::CannotOpen);
    EXPECT_EQ(folder.systemError, EISDIR);
}

TEST(SgiLoadOrExit, AnswersTheBufferAndTheStoredSize)
{
    const morux_test::TempDir dir;
    const std::string path = dir.write("rgb.rgb", concat(sgiHeader(0, 2, 1, 3), {10, 20, 30, 40, 50, 60}));
    int width = 0, height = 0, components = 0;
    // The returned buffer is released with std::free, so it must be compatible with malloc.
    unsigned char *pixels = morux::loadSgiOrExit(path.c_str(), &width, &height, &components);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels, pixels + 8), (Bytes{10, 30, 50, 255, 20, 40, 60, 255}));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(components, 3);
    std::free(pixels);
}

TEST(SgiLoadOrExit, RefusedPictureAnswersNullAfterReportingTheHeader)
{
    const morux_test::TempDir dir;
    // The magic 475 makes the file refused after its header is parsed.
    const std::string path = dir.write("wide.rgb", concat(sgiHeader(0, 3, 1, 1, 1, 475), {1, 2, 3}));
    int width = 0, height = 0, components = 0;
    testing::internal::CaptureStderr();
    // A refused picture returns null and reports the path and the reason on stderr, without
    // exiting.
    EXPECT_EQ(morux::loadSgiOrExit(path.c_str(), &width, &height, &components), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ": not an SGI RGB file (magic 475)\n");
    // The out-parameters are still filled from the header.
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(components, 1);
}

// Two bytes a channel (big-endian): the high byte of each value is read, as
// one byte a channel would be; counts of run-length rows are two bytes too.
struct WideCase {
    const char *what;
    Bytes file;
    Bytes pixels;
};

class SgiTwoBytesPerChannel : public testing::TestWithParam<WideCase> {};

TEST_P(SgiTwoBytesPerChannel, ReadsTheHighByteOfEachValue)
{
    const SgiDecodeResult r = decode(GetParam().file);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(pixelsOf(r), GetParam().pixels);
    // None of these well-formed files may report missing rows.
    EXPECT_EQ(r.missingRows, 0u);
}

Bytes wideRunLengthFile()
{
    // One channel, 5 x 1: a literal run of 3 values, a repeat run of 2, the end.
    Bytes file = sgiHeader(1, 5, 1, 1, 2);
    // With 2 bytes a channel, counts are 16-bit: 0x0083 is a literal of 3 values, whose high bytes
    // 1, 2 and 3 are kept. 0x0002 repeats the value 0x09F9 twice, giving 9. 0x0000 ends the row.
    // The row's 14 bytes start at 512 + 8 = 520.
    const Bytes row = {0x00, 0x83, 1, 0xF1, 2, 0xF2, 3, 0xF3, 0x00, 0x02, 9, 0xF9, 0x00, 0x00};
    morux_test::appendBigEndian32(file, 520);
    morux_test::appendBigEndian32(file, static_cast<std::uint32_t>(row.size()));
    file.insert(file.end(), row.begin(), row.end());
    return file;
}

// In each case the low byte of every 16-bit value (0xFF, 0x01, 0x99 and so on) is ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, SgiTwoBytesPerChannel,
    testing::Values(WideCase{"verbatim rgb",
                             concat(sgiHeader(0, 2, 1, 3, 2), {10, 0xFF, 20, 0x01, 30, 0x80, 40, 0, 50, 7, 60, 8}),
                             {10, 30, 50, 255, 20, 40, 60, 255}},
                    WideCase{"verbatim grey two rows", concat(sgiHeader(0, 1, 2, 1, 2), {5, 0x99, 6, 0x11}),
                             {5, 5, 5, 255, 6, 6, 6, 255}},
                    WideCase{"run length", wideRunLengthFile(),
                             {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 9, 9, 9, 255, 9, 9, 9, 255}}),
    morux_test::caseName<WideCase>);

// The public tools' 16-bit SGI files (ImageMagick -depth 16 writes them
// verbatim, FFmpeg's encoder run-length or verbatim) read as the same
// picture's 8-bit file: the tools store each 8-bit value v as v * 257.
TEST(SgiReader, SixteenBitFilesOfThePublicToolsReadAsTheirEightBitPicture)
{
    // Skips when either external tool is absent, so the suite still passes on machines without
    // them.
    if (std::system("command -v convert >/dev/null 2>&1 && command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert or ffmpeg is not installed";
    const morux_test::TempDir dir;
    const std::string eight = dir.file("eight.rgb");
    // The 8-bit run-length file from ImageMagick is the reference picture for the 17 x 9 size used
    // below.
    ASSERT_EQ(std::system(("convert -size 17x9 -define gradient:direction=east gradient:red-blue -alpha set "
                           "-channel A -fx 'j/8' +channel -depth 8 -compress RLE sgi:" + eight)
                              .c_str()),
              0);
    const SgiDecodeResult reference = morux::decodeSgiFile(eight);
    ASSERT_TRUE(reference.ok()) << reference.message;
    // FFmpeg is given the picture as raw 16-bit RGBA (rows top first), so
    // that it encodes the values without converting them.
    const Bytes eightBit = pixelsOf(reference);
    Bytes wide;
    // Walks rows from the top, since the decoder gives bottom rows first and raw video expects top
    // first. Writing each byte v twice stores the big-endian 16-bit value v * 257.
    for (int y = reference.image.height - 1; y >= 0; --y)
        for (int i = 0; i < reference.image.width * 4; ++i) {
            const unsigned char v = eightBit[static_cast<std::size_t>(y * reference.image.width * 4 + i)];
            wide.insert(wide.end(), {v, v});
        }
    const std::string raw = dir.write("picture.rgba64be", wide);
    const std::string ffmpeg = "ffmpeg -nostdin -v error -f rawvideo -pix_fmt rgba64be -s 17x9 -i " + raw + " ";
    const struct {
        const char *name;
        std::string command;
        int components;
    } files[] = {
        {"magick16.rgb", "convert sgi:" + eight + " -depth 16 sgi:", 4},
        {"ffmpeg_rle16.sgi", ffmpeg + "-c:v sgi -pix_fmt rgba64be -f image2 ", 4},
        {"ffmpeg_verbatim16.sgi", ffmpeg + "-c:v sgi -rle 0 -pix_fmt rgba64be -f image2 ", 4},
        {"ffmpeg_rgb16.sgi", ffmpeg + "-c:v sgi -pix_fmt rgb48be -f image2 ", 3},
    };
    // The output name is appended to each command, so every tool writes into the scratch folder.
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(std::system((f.command + dir.file(f.name)).c_str()), 0);
        const SgiDecodeResult r = morux::decodeSgiFile(dir.file(f.name));
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.image.components, f.components);
        Bytes expected = pixelsOf(reference);
        // The rgb48be file stores no alpha, so the reader's opaque 255 replaces the reference
        // alpha.
        if (f.components == 3)
            for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
        EXPECT_TRUE(pixelsOf(r) == expected);
    }
}

TEST(SgiLoadOrExit, FileThatEndsEarlyIsReadAndSaysHowManyRowsAreMissing)
{
    const morux_test::TempDir dir;
    // A 2 x 4 grey verbatim file needs 8 bytes but holds 3. Row 0 is whole, and row 1 holds one of
    // its 2 bytes, so rows 1 to 3 count as missing: 3 of 4.
    const std::string path = dir.write("cut.rgb", concat(sgiHeader(0, 2, 4, 1), {1, 2, 3}));
    int width = 0, height = 0, components = 0;
    testing::internal::CaptureStderr();
    unsigned char *pixels = morux::loadSgiOrExit(path.c_str(), &width, &height, &components);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ": the file ends early: 3 of 4 rows are missing and read as zero\n");
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 1);
    std::free(pixels);
}

TEST(SgiLoadOrExitDeathTest, MissingFileEndsTheProcessWithTheSystemError)
{
    const morux_test::TempDir dir;
    const std::string path = dir.file("nothing.rgb");
    int width = 0, height = 0, components = 0;
    // The anchored regex requires stderr to be exactly the path followed by the system's message.
    EXPECT_EXIT(morux::loadSgiOrExit(path.c_str(), &width, &height, &components), testing::ExitedWithCode(1),
                "^" + path + ": No such file or directory\n$");
}

#if !defined(__SANITIZE_ADDRESS__)
// The file cannot be held in memory: the address space of the dying child is
// capped a little above what it uses, and the file is larger than the gap.
TEST(SgiLoadOrExitDeathTest, FileLargerThanMemoryEndsTheProcessOutOfMemory)
{
    const morux_test::TempDir dir;
    // The header claims 4096 x 4096 x 4, which is 64 MiB of pixels. The file is then grown to 256
    // MiB.
    const std::string path = dir.write("huge.rgb", sgiHeader(0, 4096, 4096, 4));
    std::filesystem::resize_file(path, std::uintmax_t{256} << 20);
    int width = 0, height = 0, components = 0;
    const auto capMemoryAndLoad = [&] {
        // The first field of /proc/self/statm is the process's total virtual size in pages. Exit
        // status 2 marks a failure to read it, which the expected status 1 does not match.
        long pages = 0;
        std::FILE *statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            std::exit(2);
        std::fclose(statm);
        // The cap is the current address space plus 64 MiB, too small to hold the 256 MiB file.
        const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
        const rlimit limit{cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        morux::loadSgiOrExit(path.c_str(), &width, &height, &components);
    };
    // The process must exit with status 1 and print exactly this message.
    EXPECT_EXIT(capMemoryAndLoad(), testing::ExitedWithCode(1), "^Out of memory!\n$");
}
#endif

}  // namespace

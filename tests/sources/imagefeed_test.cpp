// The still-image source, loaded from the staged morulib/imagefeed.so with
// dlopen: its name rule, the texture it asks for, its rejection of bad files
// and its read-ahead export DecodePixelFile.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pixel_source.h"
#include "scratch_folder.h"
#include "sgi_writer.h"

namespace morux_test {
namespace {

// Loaded once, on first use, through a function-local static, so every test and fixture shares one
// library handle and one call table.
const PixelSourceCalls &imageSource()
{
    static const PixelSourceCalls source = loadStagedPixelSource("imagefeed");
    return source;
}

using DecodePixelFileFn = int (*)(PixelFrame *);

// The source's read-ahead export, from the library that OpenPixelFile lives in.
DecodePixelFileFn imageDecode()
{
    // Looked up once: dladdr names the shared object that holds OpenPixelFile, and dlopen with
    // RTLD_NOLOAD returns a handle only to a library already loaded, so no second copy is loaded.
    // Any failed step leaves a null pointer, which each test checks before calling it.
    static const DecodePixelFileFn decode = [] {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void *>(imageSource().OpenPixelFile), &info)) return DecodePixelFileFn{};
        void *library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<DecodePixelFileFn>(dlsym(library, "DecodePixelFile")) : DecodePixelFileFn{};
    }();
    return decode;
}

// A picture whose every pixel tells its place: (x, y, x + y + shade, 255 - x).
std::vector<unsigned char> placePicture(int width, int height, int shade = 0)
{
    // Pixels are appended row by row from y = 0, four bytes each, and the casts wrap values modulo
    // 256: for example x = 200, y = 100 and shade 0 give blue 300 - 256 = 44.
    std::vector<unsigned char> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                     static_cast<unsigned char>(x + y + shade), static_cast<unsigned char>(255 - x)});
    return rgba;
}

// The frame's texture-sized pixels.
std::vector<unsigned char> texturePixels(const PixelFrame &frame)
{
    // Copies four bytes for every texel of the texture, padding included, so two frames compare
    // equal only if their padding matches too; a 128 x 64 texture gives 32768 bytes.
    return {frame.pixels, frame.pixels + 4 * frame.textureWidth * frame.textureHeight};
}

// Each test gets its own scratch folder and one frame, which TearDown releases through the source
// whatever open answered.
class ImageSource : public testing::Test {
protected:
    void writePicture(const std::string &name, int width, int height, int shade = 0)
    {
        const std::vector<unsigned char> rgba = placePicture(width, height, shade);
        // Written with four channels in run-length storage, so these opens go through the source's
        // run-length reading; the truncated-file test writes verbatim storage instead.
        ASSERT_TRUE(morux::writeSgi(folder_.file(name), width, height, 4, rgba.data(), morux::PixelLayout::Rgba,
                                    morux::SgiStorage::RunLength));
    }
    void writeBytes(const std::string &name, const std::string &bytes)
    {
        std::ofstream(folder_.file(name), std::ios::binary) << bytes;
    }
    // Opens the file as morux does; the frame is finalized and freed by TearDown.
    int open(const std::string &name)
    {
        frame_ = bankFrame(folder_.path(), name, 5);
        // The source answers 0 when it takes the file and 1 when it refuses it.
        return imageSource().OpenPixelFile(&frame_);
    }
    // TearDown runs even after a failed ASSERT, so a frame opened before the failure is still
    // released.
    void TearDown() override { releaseFrame(imageSource(), frame_); }

    ScratchFolder folder_;
    // Value-initialized, so its fields are zero until open fills them.
    PixelFrame frame_{};
};

TEST_F(ImageSource, LoadsWithAllEightExports)
{
    EXPECT_TRUE(imageSource().loaded);
}

struct NameCase {
    const char *name;
    int answer;
};

class ImageName : public ImageSource, public testing::WithParamInterface<NameCase> {};

TEST_P(ImageName, OnlyNamesEndingInBAreTaken)
{
    writePicture(GetParam().name, 4, 4);
    // Stdout is captured because the source prints its loading line, with two spaces before the
    // path, for every name, including the ones it refuses.
    testing::internal::CaptureStdout();
    EXPECT_EQ(open(GetParam().name), GetParam().answer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading RGB file ..  " + folder_.file(GetParam().name) + "\n");
}

// The suffix check ignores case, so SKY.RGB is taken. It matches the whole suffix, so .rgba and
// .bw answer 1.
INSTANTIATE_TEST_SUITE_P(Names, ImageName,
                         testing::Values(NameCase{"sky.rgb", 0}, NameCase{"SKY.RGB", 0}, NameCase{"sky.rgba", 1},
                                         NameCase{"sky.bw", 1}));

struct SizeCase {
    int width, height, textureWidth, textureHeight;
    float smax, tmax;
};

class ImageSize : public ImageSource, public testing::WithParamInterface<SizeCase> {};

TEST_P(ImageSize, PictureSitsAtTheOriginOfAPowerOfTwoTexture)
{
    const SizeCase &c = GetParam();
    writePicture("picture.rgb", c.width, c.height);
    ASSERT_EQ(open("picture.rgb"), 0);
    // The texture is the smallest power of two holding each side, and smax and tmax are the
    // picture's share of it. For example, 100 x 60 goes into 128 x 64, giving 100/128 = 0.78125
    // and 60/64 = 0.9375; 3 x 1 gives 4 x 1 and 0.75.
    expectPicture(frame_, {0, c.textureWidth, c.textureHeight, c.textureWidth, c.textureHeight, 0.0f, 0.0f, c.smax, c.tmax});

    // Every texel: the picture's pixel inside it, cleared outside.
    const std::vector<unsigned char> picture = placePicture(c.width, c.height);
    // Mismatching bytes are counted rather than asserted one by one, so a wrong texture fails once
    // instead of once per byte.
    int wrong = 0;
    for (int y = 0; y < c.textureHeight; ++y) {
        for (int x = 0; x < c.textureWidth; ++x) {
            const unsigned char *texel = frame_.pixels + 4 * (y * c.textureWidth + x);
            // The picture starts at texel (0, 0) with the written row order; every texel past its
            // width or height must be zero in all four channels.
            const bool inside = x < c.width && y < c.height;
            for (int k = 0; k < 4; ++k) {
                const unsigned char expected = inside ? picture[4 * (y * c.width + x) + k] : 0;
                wrong += texel[k] != expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageSize,
                         testing::Values(SizeCase{256, 128, 256, 128, 1.0f, 1.0f},
                                         SizeCase{100, 60, 128, 64, 0.78125f, 0.9375f},
                                         SizeCase{1, 1, 1, 1, 1.0f, 1.0f},
                                         SizeCase{3, 1, 4, 1, 0.75f, 1.0f}));

struct BadFileCase {
    const char *what;
    std::string bytes;  // empty: the file does not exist
    const char *reason;
};

class BadImage : public ImageSource, public testing::WithParamInterface<BadFileCase> {};

TEST_P(BadImage, IsRejectedWithItsReasonAndTheProcessGoesOn)
{
    // An empty bytes field writes no file at all, so the missing case opens a name that does not
    // exist.
    if (!GetParam().bytes.empty()) writeBytes("bad.rgb", GetParam().bytes);
    testing::internal::CaptureStderr();
    // Each bad file answers 1 and the test process keeps running; stderr must name the file's path
    // and give the case's reason.
    EXPECT_EQ(open("bad.rgb"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(folder_.file("bad.rgb")), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
}

// A header with the magic 474 declaring 64 x 64 x 3 verbatim, and no pixels.
std::string sgiHeader64()
{
    std::string header(512, '\0');
    // SGI header fields are big-endian: bytes 0 and 1 hold the magic, byte 2 (left zero) the
    // storage, byte 3 the bytes per channel, then 16-bit dimension, width, height and channel
    // count.
    header[0] = 0x01, header[1] = static_cast<char>(0xDA), header[3] = 1, header[5] = 3;
    header[7] = 64, header[9] = 64, header[11] = 3;
    return header;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadImage,
    testing::Values(BadFileCase{"missing", "", "No such file"},
                    BadFileCase{"text", std::string(600, 'x'), "not an SGI RGB file"},
                    BadFileCase{"short", "\x01\xDA", "too short"},
                    BadFileCase{"wrong magic", std::string("\x01\xDB") + sgiHeader64().substr(2), "not an SGI RGB file"}),
    [](const testing::TestParamInfo<BadFileCase> &param) {
        // Test names may not contain spaces, so each space becomes an underscore, giving for
        // example wrong_magic.
        std::string name = param.param.what;
        for (char &c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
}  // namespace morux_test

namespace morux_test {
namespace {

TEST_F(ImageSource, AReadAheadPictureIsTheOpenedOneAndOpeningTakesItWithoutReadingAgain)
{
    // Fails at once if the library has no DecodePixelFile export.
    ASSERT_NE(imageDecode(), nullptr);
    writePicture("sky.rgb", 100, 60);
    ASSERT_EQ(open("sky.rgb"), 0);

    // A second frame for the same file, in another slot, decoded ahead as a reader thread would
    // decode it.
    PixelFrame ahead = bankFrame(folder_.path(), "sky.rgb", 6);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Decoding ahead prints nothing on either stream, unlike OpenPixelFile, yet fills the same
    // geometry and the same texture bytes as the opened frame.
    EXPECT_EQ(imageDecode()(&ahead), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    expectPicture(ahead, {0, 128, 64, 128, 64, 0.0f, 0.0f, frame_.smax, frame_.tmax});
    ASSERT_NE(ahead.pixels, nullptr);
    EXPECT_TRUE(texturePixels(ahead) == texturePixels(frame_));

    // The file is gone: opening succeeds only on the picture read ahead,
    // which morux hands over explicitly.
    std::remove(folder_.file("sky.rgb").c_str());
    // Kept to show that opening takes over the read-ahead buffer as it is instead of allocating
    // another.
    uint8_t *const pixels = ahead.pixels;
    // With the file deleted, a successful open proves nothing was read. The source still prints
    // its loading line and sets readAhead back to 0.
    ahead.readAhead = MORU_PIXEL_READ_AHEAD;
    testing::internal::CaptureStdout();
    EXPECT_EQ(imageSource().OpenPixelFile(&ahead), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading RGB file ..  " + folder_.file("sky.rgb") + "\n");
    EXPECT_EQ(ahead.pixels, pixels);
    EXPECT_EQ(ahead.readAhead, 0);
    releaseFrame(imageSource(), ahead);
}

// A frame whose library fields hold anything (a reused frame, memory not
// cleared) but that morux did not hand over as read ahead: the file is read,
// a missing file is rejected, and a stale picture is never taken for it.
TEST_F(ImageSource, LibraryFieldsAreNotTakenForAPictureReadAhead)
{
    writePicture("sky.rgb", 100, 60, 3);
    writePicture("old.rgb", 16, 16);
    // The 16 x 16 picture whose pixel pointer and sizes become the stale library fields copied
    // into each reused frame.
    PixelFrame stale = bankFrame(folder_.path(), "old.rgb", 7);
    ASSERT_EQ(imageSource().OpenPixelFile(&stale), 0);

    // None of these values marks the frame as handed over, so the stale picture must never be
    // kept.
    for (const int32_t readAhead : {0, 1, -1}) {
        SCOPED_TRACE(readAhead);
        // The stale frame's library fields under a new file's name.
        PixelFrame reused = stale;
        std::snprintf(reused.name, sizeof reused.name, "sky.rgb");
        std::snprintf(reused.path, sizeof reused.path, "%s", folder_.file("sky.rgb").c_str());
        reused.readAhead = readAhead;
        testing::internal::CaptureStdout();
        ASSERT_EQ(imageSource().OpenPixelFile(&reused), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(reused.pixels, stale.pixels);
        expectPicture(reused, {0, 128, 64, 128, 64, 0.0f, 0.0f, 100.0f / 128, 60.0f / 64});
        // Texel (2, 1) of the 128-wide texture must hold blue 2 + 1 + 3 = 6, a value written with
        // sky.rgb's shade of 3.
        EXPECT_EQ(reused.pixels[4 * (1 * 128 + 2) + 2], 1 + 2 + 3);
        // Only the buffer this open allocated is freed here; stale keeps its own until the end.
        std::free(reused.pixels);

        PixelFrame missing = stale;
        std::snprintf(missing.name, sizeof missing.name, "gone.rgb");
        std::snprintf(missing.path, sizeof missing.path, "%s", folder_.file("gone.rgb").c_str());
        missing.readAhead = readAhead;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // A missing file answers 1 even though the frame still carries a stale picture.
        EXPECT_EQ(imageSource().OpenPixelFile(&missing), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("gone.rgb"), std::string::npos);
    }
    releaseFrame(imageSource(), stale);
}

// A file that ends early is shown with what it holds, and one line names it
// and the rows it lacks, whether it is opened or read ahead.
TEST_F(ImageSource, TruncatedFileIsShownAndSaysHowManyRowsAreMissing)
{
    const std::vector<unsigned char> rgba = placePicture(8, 6);
    // Verbatim storage keeps one byte per pixel, channel after channel, so cutting 2 * 8 bytes
    // from the end removes exactly two of the last channel's six rows.
    std::vector<unsigned char> file =
        morux::encodeSgi(8, 6, 4, rgba.data(), morux::PixelLayout::Rgba, morux::SgiStorage::Verbatim);
    // Channel 3 (alpha) loses its top two rows.
    file.resize(file.size() - 2 * 8);
    writeBytes("cut.rgb", std::string(file.begin(), file.end()));
    // The same line is expected from opening and from reading ahead; a truncated file is accepted
    // either way, so even a read ahead reports it.
    const std::string line = "imagefeed: " + folder_.file("cut.rgb") + ": the file ends early: 2 of 6 rows are missing";

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(open("cut.rgb"), 0);
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(line), std::string::npos) << err;
    // Texel (5, 3) lies in a row the file still holds, so its alpha is 255 - 5 = 250, as
    // placePicture wrote it.
    EXPECT_EQ(frame_.pixels[4 * (3 * 8 + 5) + 3], 255 - 5);  // a row the file holds

    ASSERT_NE(imageDecode(), nullptr);
    PixelFrame ahead = bankFrame(folder_.path(), "cut.rgb", 6);
    testing::internal::CaptureStderr();
    ASSERT_EQ(imageDecode()(&ahead), 0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(line), std::string::npos) << err;
    releaseFrame(imageSource(), ahead);
}

// Picture writes a valid 4 x 4 picture under the name, Bytes writes the case's bytes (possibly
// none), and Missing writes nothing.
enum class Content { Picture, Bytes, Missing };

struct RejectedCase {
    const char *what;
    const char *name;
    Content content;
    std::string bytes;
};

class ReadAheadRejected : public ImageSource, public testing::WithParamInterface<RejectedCase> {};

// Reading ahead says nothing; opening reads such a file again and says why.
TEST_P(ReadAheadRejected, AnswersOneSilentlyAndLeavesTheFrame)
{
    ASSERT_NE(imageDecode(), nullptr);
    const RejectedCase &c = GetParam();
    if (c.content == Content::Picture) writePicture(c.name, 4, 4);
    if (c.content == Content::Bytes) writeBytes(c.name, c.bytes);
    PixelFrame frame = bankFrame(folder_.path(), c.name, 3);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A refused read ahead answers 1 without a word and leaves pixels null and the texture width
    // 0, so the same frame can then be opened normally.
    EXPECT_EQ(imageDecode()(&frame), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(frame.pixels, nullptr);
    EXPECT_EQ(frame.textureWidth, 0);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(imageSource().OpenPixelFile(&frame), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    // Only the bad-file cases name the path on stderr; sky.rgba is refused by its name, and its
    // stderr holds no path.
    const bool badFile = c.content != Content::Picture;
    EXPECT_EQ(err.find(folder_.file(c.name)) != std::string::npos, badFile) << err;
}

INSTANTIATE_TEST_SUITE_P(Files, ReadAheadRejected,
                         testing::Values(RejectedCase{"name", "sky.rgba", Content::Picture, ""},
                                         RejectedCase{"empty", "bad.rgb", Content::Bytes, ""},
                                         RejectedCase{"garbage", "bad.rgb", Content::Bytes, std::string(600, 'x')},
                                         RejectedCase{"missing", "bad.rgb", Content::Missing, ""}),
                         [](const testing::TestParamInfo<RejectedCase> &param) { return param.param.what; });

// Several threads at once, each on its own frames, read the same pictures as
// one thread after another.
TEST_F(ImageSource, ReadingAheadOnSeveralThreadsGivesEachFrameItsOwnPicture)
{
    ASSERT_NE(imageDecode(), nullptr);
    // Twelve pictures with widths from 64 to 152 and different shades, so that a frame given
    // another frame's picture shows up in its width or its pixels.
    constexpr int kPictures = 12;
    std::vector<PixelFrame> alone, together;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "p" + std::to_string(i) + ".rgb";
        writePicture(name, 64 + 8 * i, 32, i * 17);
        // The alone frames are decoded one after another on this thread and serve as the
        // reference.
        alone.push_back(bankFrame(folder_.path(), name, i));
        ASSERT_EQ(imageDecode()(&alone.back()), 0);
        together.push_back(bankFrame(folder_.path(), name, i));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&together, t] {
            for (int i = t; i < kPictures; i += 4) imageDecode()(&together[static_cast<size_t>(i)]);
        });
    for (std::thread &thread : threads) thread.join();
    for (int i = 0; i < kPictures; ++i) {
        PixelFrame &a = alone[static_cast<size_t>(i)];
        PixelFrame &b = together[static_cast<size_t>(i)];
        ASSERT_NE(b.pixels, nullptr) << i;
        EXPECT_EQ(b.imageWidth, a.imageWidth) << i;
        EXPECT_EQ(b.textureWidth, a.textureWidth) << i;
        // Whole textures are compared, padding included, so a picture written into another frame's
        // buffer would show here.
        EXPECT_TRUE(texturePixels(a) == texturePixels(b)) << i;
        releaseFrame(imageSource(), a);
        releaseFrame(imageSource(), b);
    }
}

}  // namespace
}  // namespace morux_test

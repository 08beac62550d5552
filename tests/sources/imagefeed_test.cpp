// The still-image source, loaded from the staged morulib/imagefeed.so with
// dlopen: its name rule, the texture it asks for and its rejection of bad files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pixel_source.h"
#include "scratch_folder.h"
#include "sgi_writer.h"

namespace morux_test {
namespace {

const PixelSourceCalls &imageSource()
{
    static const PixelSourceCalls source = loadStagedPixelSource("imagefeed");
    return source;
}

// A picture whose every pixel tells its place: (x, y, x + y, 255 - x).
std::vector<unsigned char> placePicture(int width, int height)
{
    std::vector<unsigned char> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                     static_cast<unsigned char>(x + y), static_cast<unsigned char>(255 - x)});
    return rgba;
}

class ImageSource : public testing::Test {
protected:
    void writePicture(const std::string &name, int width, int height)
    {
        const std::vector<unsigned char> rgba = placePicture(width, height);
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
        return imageSource().OpenPixelFile(&frame_);
    }
    void TearDown() override { releaseFrame(imageSource(), frame_); }

    ScratchFolder folder_;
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
    testing::internal::CaptureStdout();
    EXPECT_EQ(open(GetParam().name), GetParam().answer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading RGB file ..  " + folder_.file(GetParam().name) + "\n");
}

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
    expectPicture(frame_, {0, c.textureWidth, c.textureHeight, c.textureWidth, c.textureHeight, 0.0f, 0.0f, c.smax, c.tmax});

    // Every texel: the picture's pixel inside it, cleared outside.
    const std::vector<unsigned char> picture = placePicture(c.width, c.height);
    int wrong = 0;
    for (int y = 0; y < c.textureHeight; ++y) {
        for (int x = 0; x < c.textureWidth; ++x) {
            const unsigned char *texel = frame_.pixels + 4 * (y * c.textureWidth + x);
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
    if (!GetParam().bytes.empty()) writeBytes("bad.rgb", GetParam().bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(open("bad.rgb"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(folder_.file("bad.rgb")), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
}

// A header with the magic 474 declaring 64 x 64 x 3 verbatim, and no pixels.
std::string sgiHeader64()
{
    std::string header(512, '\0');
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
        std::string name = param.param.what;
        for (char &c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
}  // namespace morux_test

// The still-image source on real PNG, JPEG and WebP files written by Pillow,
// ImageMagick and cwebp at test time (tests/imaging/make_real_pictures.py):
// each shown upright with its colours and alpha, and the bad ones refused
// with a message naming the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pixel_source.h"
#include "scratch_folder.h"

namespace morux_test {
namespace {

const PixelSourceCalls &imageSource()
{
    static const PixelSourceCalls source = loadStagedPixelSource("imagefeed");
    return source;
}

// The folder of pictures, made once for the whole program; empty when the
// tools that write them are missing.
const ScratchFolder &pictures()
{
    static ScratchFolder folder;
    static const bool made = [] {
        const std::string command = std::string(MORUX_SYSTEM_PYTHON) + " " + MORUX_PICTURE_MAKER + " " +
                                    folder.path() + " >" + folder.file("maker.log") + " 2>&1";
        return std::system(command.c_str()) == 0;
    }();
    static const ScratchFolder none;
    return made ? folder : none;
}

std::vector<std::string> lines(const std::string &path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

struct Expected {
    std::string name;
    int width = 0, height = 0, tolerance = 0;
    unsigned quadrants[4] = {};  // RGBA, upright: top left, top right, bottom left, bottom right
};

Expected parse(const std::string &line)
{
    Expected e;
    std::istringstream in(line);
    in >> e.name >> e.width >> e.height >> e.tolerance;
    for (unsigned &q : e.quadrants) in >> std::hex >> q;
    return e;
}

#define SKIP_WITHOUT_PICTURES()                                                                            \
    if (lines(pictures().file("manifest.txt")).empty())                                                   \
    GTEST_SKIP() << "Pillow, ImageMagick or cwebp missing (scripts/install-deps.sh installs them): see " \
                 << pictures().file("maker.log")

TEST(RealPictures, EveryVariantShowsUprightWithItsColoursAndAlpha)
{
    SKIP_WITHOUT_PICTURES();
    const std::vector<std::string> manifest = lines(pictures().file("manifest.txt"));
    ASSERT_GE(manifest.size(), 25u);
    for (const std::string &line : manifest) {
        const Expected e = parse(line);
        SCOPED_TRACE(e.name);
        PixelFrame frame = bankFrame(pictures().path(), e.name, 3);
        testing::internal::CaptureStdout();
        const int answer = imageSource().OpenPixelFile(&frame);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(answer, 0);
        EXPECT_EQ(frame.imageWidth * frame.smax, e.width);
        EXPECT_EQ(frame.imageHeight * frame.tmax, e.height);
        // Quadrant centres of the upright picture; rows count from the bottom.
        const int xs[4] = {e.width / 4, 3 * e.width / 4, e.width / 4, 3 * e.width / 4};
        const int ys[4] = {3 * e.height / 4, 3 * e.height / 4, e.height / 4, e.height / 4};
        for (int q = 0; q < 4; ++q) {
            const unsigned char *pixel = frame.pixels + 4 * (ys[q] * frame.textureWidth + xs[q]);
            const unsigned expected = e.quadrants[q];
            const int alpha = static_cast<int>(expected & 0xff);
            // A transparent pixel's colour is the writer's to choose.
            const int channels = alpha == 0 ? 3 : 0;
            for (int k = channels; k < 4; ++k) {
                const int want = static_cast<int>((expected >> (24 - 8 * k)) & 0xff);
                EXPECT_NEAR(pixel[k], want, k == 3 ? 0 : e.tolerance) << "quadrant " << q << " channel " << k;
            }
        }
        releaseFrame(imageSource(), frame);
    }
}

TEST(RealPictures, BadFilesAreRefusedWithAMessageNamingTheFile)
{
    SKIP_WITHOUT_PICTURES();
    const std::vector<std::string> bad = lines(pictures().file("bad.txt"));
    ASSERT_GE(bad.size(), 9u);
    for (const std::string &name : bad) {
        SCOPED_TRACE(name);
        PixelFrame frame = bankFrame(pictures().path(), name, 3);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int answer = imageSource().OpenPixelFile(&frame);
        const std::string errors = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer, 1);
        EXPECT_NE(errors.find("imagefeed: " + pictures().file(name) + ": "), std::string::npos) << errors;
        if (name.rfind("bomb", 0) == 0) {
            EXPECT_NE(errors.find("512 MB"), std::string::npos) << errors;
        }
    }
}

}  // namespace
}  // namespace morux_test

// The texture bank scan with the real still-image source on pictures written
// by ImageMagick at test time: PNG, JPEG and WebP taken beside SGI in name
// order, other files passed over without a gap, and the sub-banks' aspect
// files applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fixture_folder.h"
#include "gl_context.h"
#include "pixel_source.h"
#include "texture_bank.h"

namespace {

using morux_test::FixtureFolder;

// Writes a 64 x 32 picture of one colour with ImageMagick's convert.
bool convertTo(const FixtureFolder &folder, const std::string &relative, const char *colour, const char *format)
{
    const std::string target = folder.path("texture_bank000/" + relative);
    const std::string command = "mkdir -p \"$(dirname '" + target + "')\" && convert -size 64x32 xc:" + colour + " " +
                                format + ":'" + target + "'";
    return std::system(command.c_str()) == 0;
}

TEST(BankStills, CommonFormatsTakeTheirSlotsInNameOrderWithTheirSubBanksAspect)
{
    morux_test::ensureGlWindow();
    FixtureFolder folder;
    folder.addModule(REAL_IMAGE_SOURCE_PATH, "morulib/imagefeed.so");
    ASSERT_TRUE(convertTo(folder, "subbank01/imgs/a.webp", "red", "webp"));
    ASSERT_TRUE(convertTo(folder, "subbank01/imgs/b_sgi.rgb", "green", "sgi"));
    ASSERT_TRUE(convertTo(folder, "subbank01/imgs/c.jpg", "blue", "jpg"));
    folder.addFile("texture_bank000/subbank01/imgs/d.txt");
    ASSERT_TRUE(convertTo(folder, "subbank01/imgs/e.PNG", "white", "png"));
    ASSERT_TRUE(convertTo(folder, "subbank02/imgs/wide.png", "red", "png"));
    ASSERT_TRUE(convertTo(folder, "subbank03/imgs/wide.png", "red", "png"));
    {
        std::ofstream(folder.path("texture_bank000/subbank01/aspect.txt")) << "fill\n";
        std::ofstream(folder.path("texture_bank000/subbank03/aspect.txt")) << "squash\n";
    }

    morux::PixelSources sources;
    morux::TextureBank bank;
    bank.setStageAspect(4.0f / 3.0f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sources.load(folder.root());
    bank.scan(sources, folder.root(), {});
    const std::string errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();

    const char *names[] = {"a.webp", "b_sgi.rgb", "c.jpg", "e.PNG"};
    for (int i = 0; i < 4; ++i) {
        const morux::TextureSlot &slot = bank.slot(8 + i);
        ASSERT_TRUE(slot.valid()) << names[i];
        EXPECT_STREQ(slot.name(), names[i]);
        // fill on 4:3: the middle two thirds of a 2:1 picture's width.
        EXPECT_NEAR(slot.smin(), 1.0f / 6.0f, 1e-5) << names[i];
        EXPECT_NEAR(slot.smax(), 5.0f / 6.0f, 1e-5) << names[i];
        EXPECT_NEAR(slot.tmin(), 0.0f, 1e-5) << names[i];
        EXPECT_NEAR(slot.tmax(), 1.0f, 1e-5) << names[i];
    }
    EXPECT_FALSE(bank.slot(12).valid());
    // Without an aspect file, or with a word it does not know, stretched.
    for (int slot : {16, 24}) {
        EXPECT_TRUE(bank.slot(slot).valid()) << slot;
        EXPECT_EQ(bank.slot(slot).smin(), 0.0f) << slot;
        EXPECT_EQ(bank.slot(slot).smax(), 1.0f) << slot;
    }
    EXPECT_NE(errors.find(folder.path("texture_bank000/subbank03/aspect.txt") + ": \"squash\" is not stretch, fit or fill"),
              std::string::npos)
        << errors;
}

}  // namespace

// The sub-bank aspect file and the rectangle each mode shows, without GL.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bank_aspect.h"
#include "scratch_folder.h"

namespace {

using morux::BankAspect;

struct FileCase {
    const char *text;  // null: no file
    BankAspect mode;
    bool warns;
};

class AspectFile : public testing::TestWithParam<FileCase> {};

TEST_P(AspectFile, FirstWordChoosesTheMode)
{
    const morux_test::ScratchFolder folder;
    if (GetParam().text) std::ofstream(folder.file("aspect.txt")) << GetParam().text;
    const morux::BankAspectSetting setting = morux::readBankAspect(folder.path());
    EXPECT_EQ(setting.mode, GetParam().mode);
    if (GetParam().warns)
        EXPECT_NE(setting.warning.find(folder.file("aspect.txt")), std::string::npos) << setting.warning;
    else
        EXPECT_EQ(setting.warning, "");
}

INSTANTIATE_TEST_SUITE_P(Files, AspectFile,
                         testing::Values(FileCase{nullptr, BankAspect::Stretch, false},
                                         FileCase{"fit\n", BankAspect::Fit, false},
                                         FileCase{"FILL", BankAspect::Fill, false},
                                         FileCase{"# how this bank shows\n\n  stretch  # as before\n",
                                                  BankAspect::Stretch, false},
                                         FileCase{"fit # letterbox\n", BankAspect::Fit, false},
                                         FileCase{"squash\n", BankAspect::Stretch, true},
                                         FileCase{"", BankAspect::Stretch, true}));

struct RectCase {
    float smin, tmin, smax, tmax;  // the picture's rectangle
    double width, height, stage;
    BankAspect mode;
    float esmin, etmin, esmax, etmax;
    bool letterbox;
};

class AspectRect : public testing::TestWithParam<RectCase> {};

TEST_P(AspectRect, ShowsThePictureAtItsAspect)
{
    const RectCase &c = GetParam();
    const morux::ShownRect r = morux::shownRect(c.smin, c.tmin, c.smax, c.tmax, c.width, c.height, c.stage, c.mode);
    EXPECT_NEAR(r.smin, c.esmin, 1e-5);
    EXPECT_NEAR(r.tmin, c.etmin, 1e-5);
    EXPECT_NEAR(r.smax, c.esmax, 1e-5);
    EXPECT_NEAR(r.tmax, c.etmax, 1e-5);
    EXPECT_EQ(r.letterbox, c.letterbox);
}

constexpr double k43 = 4.0 / 3.0;
INSTANTIATE_TEST_SUITE_P(
    Modes, AspectRect,
    testing::Values(
        // 2:1 on 4:3: fill keeps the middle two thirds of the width; fit
        // shows 1.5 times the height, a quarter of it black on each side.
        RectCase{0, 0, 1, 1, 200, 100, k43, BankAspect::Stretch, 0, 0, 1, 1, false},
        RectCase{0, 0, 1, 1, 200, 100, k43, BankAspect::Fill, 1.0f / 6, 0, 5.0f / 6, 1, false},
        RectCase{0, 0, 1, 1, 200, 100, k43, BankAspect::Fit, 0, -0.25f, 1, 1.25f, true},
        // 1:2 on 4:3: fill keeps 3/8 of the height; fit shows 8/3 of the width.
        RectCase{0, 0, 1, 1, 100, 200, k43, BankAspect::Fill, 0, 0.3125f, 1, 0.6875f, false},
        RectCase{0, 0, 1, 1, 100, 200, k43, BankAspect::Fit, -5.0f / 6, 0, 11.0f / 6, 1, true},
        // A padded picture (its rectangle 0..0.75) and a top-down one (tmax < tmin).
        RectCase{0, 0, 0.75f, 0.75f, 48, 24, k43, BankAspect::Fill, 0.125f, 0, 0.625f, 0.75f, false},
        RectCase{0, 1, 1, 0, 200, 100, k43, BankAspect::Fit, 0, 1.25f, 1, -0.25f, true},
        // The stage's own aspect: fit and fill change nothing.
        RectCase{0, 0, 1, 1, 400, 300, k43, BankAspect::Fit, 0, 0, 1, 1, false},
        RectCase{0, 0, 1, 1, 400, 300, k43, BankAspect::Fill, 0, 0, 1, 1, false},
        // No stage aspect or no picture: the rectangle as it is.
        RectCase{0, 0, 1, 1, 200, 100, 0.0, BankAspect::Fit, 0, 0, 1, 1, false},
        RectCase{0, 0, 1, 1, 0, 100, k43, BankAspect::Fill, 0, 0, 1, 1, false}));

}  // namespace

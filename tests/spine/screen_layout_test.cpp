#include "screen_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

morux::RenderRegions readText(const std::string &text)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::tmpfile(), std::fclose);
    std::fputs(text.c_str(), file.get());
    std::rewind(file.get());
    return morux::readScreenLayout(file.get());
}

TEST(ScreenLayout, LineOrderDecidesNotTheKeyNumber)
{
    const auto t = readText("MORU_REND2 10 20 30 40\nMORU_REND1 0 0 1024 768\n");
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.regions[0].x, 10);
    EXPECT_EQ(t.regions[0].height, 40);
    EXPECT_EQ(t.regions[1].width, 1024);
}

TEST(ScreenLayout, AKeyTwiceGivesTwoRegionsAndOtherKeysAreIgnored)
{
    const auto t = readText("MORU_REND1 1 2 3 4\nmoru_rend1 9 9 9 9\nTR_VOL_1 5 5 5 5\nMORU_REND11 7 7 7 7\n"
                            "MORU_REND10 5 6 7 8\nMORU_REND1 1 2 3 4\n");
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.regions[1].x, 5);
    EXPECT_EQ(t.regions[2].y, 2);
}

TEST(ScreenLayout, TheTableHolds170Regions)
{
    std::string text;
    for (int i = 0; i < 200; ++i) text += "MORU_REND3 " + std::to_string(i) + " 0 10 10\n";
    const auto t = readText(text);
    EXPECT_EQ(t.count, 170);
    EXPECT_EQ(t.regions[169].x, 169);
}

TEST(ScreenLayout, NoKnownKeyLeavesTheTableEmpty)
{
    EXPECT_EQ(readText("").count, 0);
    EXPECT_EQ(readText("GUI_TV 0 0 10 10\n").count, 0);
}

TEST(ScreenLayout, FileNameFollowsTheResolution)
{
    EXPECT_EQ(morux::screenLayoutName(1280, 1024), "screen1280x1024.lay");
}

}  // namespace

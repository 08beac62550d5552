/*
 * Checks the screen layout reader and the helpers around it. readScreenLayout fills a region table
 * from MORU_REND lines in a stream. screenLayoutName and screenLayoutSize map a resolution to a
 * file name and back. nearestLayoutSize picks a bundled layout for a screen that has none, and
 * scaleRegions maps regions from a layout's size to a screen's.
 */
#include "screen_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

morux::RenderRegions readText(const std::string &text)
{
    // tmpfile gives an anonymous file that disappears when closed. The unique_ptr closes it on
    // every way out, and rewind returns to the start after writing.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::tmpfile(), std::fclose);
    std::fputs(text.c_str(), file.get());
    std::rewind(file.get());
    return morux::readScreenLayout(file.get());
}

TEST(ScreenLayout, LineOrderDecidesNotTheKeyNumber)
{
    // MORU_REND2 comes first and lands in slot 0, since lines fill the table in file order
    // whatever number the key carries.
    const auto t = readText("MORU_REND2 10 20 30 40\nMORU_REND1 0 0 1024 768\n");
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.regions[0].x, 10);
    EXPECT_EQ(t.regions[0].height, 40);
    EXPECT_EQ(t.regions[1].width, 1024);
}

TEST(ScreenLayout, AKeyTwiceGivesTwoRegionsAndOtherKeysAreIgnored)
{
    // Only the MORU_REND1 and MORU_REND10 lines count. The lower-case key, TR_VOL_1 and
    // MORU_REND11 are skipped, and the repeated MORU_REND1 takes a third slot.
    const auto t = readText("MORU_REND1 1 2 3 4\nmoru_rend1 9 9 9 9\nTR_VOL_1 5 5 5 5\nMORU_REND11 7 7 7 7\n"
                            "MORU_REND10 5 6 7 8\nMORU_REND1 1 2 3 4\n");
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.regions[1].x, 5);
    EXPECT_EQ(t.regions[2].y, 2);
}

TEST(ScreenLayout, TheTableHolds170Regions)
{
    std::string text;
    // 200 lines with x running from 0 to 199; the table stops at 170 and keeps the earliest lines.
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
    EXPECT_EQ(morux::screenLayoutSize("screen1280x1024.lay"), (morux::LayoutSize{1280, 1024}));
    // These differ from a valid name in prefix, suffix, case, a zero or negative number, a leading
    // zero, or missing digits, and each is refused.
    for (const char *other : {"gui1280x1024.lay", "screen1280x1024.lay.bak", "SCREEN1280x1024.LAY", "screen0x768.lay",
                              "screen-5x768.lay", "screen01024x768.lay", "screenx.lay"})
        EXPECT_FALSE(morux::screenLayoutSize(other).has_value()) << other;
}

// The bundled set: single screens and two-head desktops.
const std::vector<std::string> kBundled = {
    "gui1024x768.lay",     "screen1024x768.lay",  "screen1280x1024.lay", "screen1280x720.lay",
    "screen1366x768.lay",  "screen1600x900.lay",  "screen1920x1080.lay", "screen1920x1200.lay",
    "screen2048x768.lay",  "screen2560x1024.lay", "screen2560x1440.lay", "screen2732x768.lay",
    "screen3200x900.lay",  "screen3840x1080.lay", "screen3840x1200.lay", "term.lay"};

TEST(ScreenLayout, AScreenWithoutALayoutTakesTheNearestAspectThenTheNearestArea)
{
    const struct {
        morux::LayoutSize screen, chosen;
    } cases[] = {
        {{1280, 800}, {1920, 1200}}, {{1440, 900}, {1920, 1200}}, {{800, 600}, {1024, 768}},
        {{1400, 1050}, {1024, 768}}, {{1024, 600}, {1280, 720}},  {{3840, 2160}, {2560, 1440}},
        {{1920, 1080}, {1920, 1080}}, {{3286, 1080}, {3840, 1200}}, {{1080, 1920}, {1280, 1024}},
        {{3360, 1050}, {3840, 1200}},
    };
    for (const auto &c : cases) {
        const auto chosen = morux::nearestLayoutSize(kBundled, c.screen);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, c.chosen) << c.screen.width << "x" << c.screen.height;
    }
    // The gui and term files carry no screen size, so a list of only those leaves nothing to
    // choose.
    EXPECT_FALSE(morux::nearestLayoutSize({"gui1024x768.lay", "term.lay"}, {800, 600}).has_value());
}

TEST(ScreenLayout, DerivedRegionsScaleEveryEdgeAndStayInsideTheScreen)
{
    // The 1920x1200 layout on a 1280x800 projector; an output region beside
    // the control surface keeps touching the screen's right and top edges.
    const auto t = readText("MORU_REND1 768 480 1152 720\nMORU_REND2 0 0 1920 1200\nMORU_REND3 1 1 1 1\n");
    // Both axes scale by 1280 / 1920 = 800 / 1200 = 2/3: 768 → 512, 480 → 320.
    const auto scaled = morux::scaleRegions(t, {1920, 1200}, {1280, 800});
    ASSERT_EQ(scaled.count, 3);
    const morux::RenderRegion &output = scaled.regions[0], &whole = scaled.regions[1], &tiny = scaled.regions[2];
    EXPECT_EQ(output.x, 512);
    EXPECT_EQ(output.y, 320);
    // The far edge 768 + 1152 = 1920 is scaled as an edge, landing exactly on 1280, rather than
    // being rebuilt from a scaled width.
    EXPECT_EQ(output.x + output.width, 1280);
    EXPECT_EQ(output.y + output.height, 800);
    EXPECT_EQ(whole.width, 1280);
    EXPECT_EQ(whole.height, 800);
    EXPECT_EQ(tiny.x + tiny.width, 1);  // edges 1 and 2 both land on 0 and 1
}

}  // namespace

/*
 * Checks DisplayToggles' key handling. F12 steps currentRegion through n regions and wraps to 0,
 * hiding guiShown only on the last region. Home shows the surface without moving the region, End
 * flips fpsShown, and Insert and Other change none of the checked fields.
 */
#include "display_toggles.h"

#include <gtest/gtest.h>

namespace {

using morux::DisplayToggles;
using morux::SpecialKey;

TEST(DisplayToggles, OneRegionKeepsRegionZeroAndShowsTheSurface)
{
    DisplayToggles t;
    t.guiShown = false;
    // With a single region, F12 wraps straight back to 0, and that wrap turns a hidden surface
    // back on.
    t.press(SpecialKey::F12, 1);
    EXPECT_EQ(t.currentRegion, 0);
    EXPECT_TRUE(t.guiShown);
}

TEST(DisplayToggles, F12WalksNRegionsAndHidesTheSurfaceOnTheLast)
{
    for (int n : {2, 3, 5}) {
        DisplayToggles t;
        for (int i = 1; i < n; ++i) {
            t.press(SpecialKey::F12, n);
            EXPECT_EQ(t.currentRegion, i) << n;
            // For n = 3: press 1 gives region 1 shown, press 2 gives region 2 hidden, and the
            // press after the loop wraps to 0 shown.
            EXPECT_EQ(t.guiShown, i != n - 1) << n << " regions, press " << i;
        }
        t.press(SpecialKey::F12, n);
        EXPECT_EQ(t.currentRegion, 0) << n;
        EXPECT_TRUE(t.guiShown) << n;
    }
}

TEST(DisplayToggles, HomeOnTheLastRegionShowsTheSurface)
{
    DisplayToggles t;
    t.press(SpecialKey::F12, 2);
    ASSERT_FALSE(t.guiShown);
    t.press(SpecialKey::Home, 2);
    EXPECT_TRUE(t.guiShown);
    EXPECT_EQ(t.currentRegion, 1);
}

TEST(DisplayToggles, EndTogglesItsFlagOnlyAndInsertLeavesTheScreenAlone)
{
    // Insert (feedback) is a message of the show, sent by the engine.
    DisplayToggles t;
    t.press(SpecialKey::End, 3);
    t.press(SpecialKey::Insert, 3);
    EXPECT_TRUE(t.fpsShown);
    EXPECT_TRUE(t.guiShown);
    EXPECT_EQ(t.currentRegion, 0);
    t.press(SpecialKey::End, 3);
    t.press(SpecialKey::Other, 3);
    EXPECT_FALSE(t.fpsShown);
}

}  // namespace

/*
 * Tests a fixed-size text panel and the glyph-grid lookup. Each pushed line lands in row 0 and
 * moves older lines down, and the oldest lines drop off once the rows are full. The visible text
 * of a row is cut to the panel's column count, while `line()` keeps up to 99 characters.
 * `glyphCell` maps character codes 32 to 127 to texture coordinates in a 16-column grid, and
 * reports every other code as absent.
 */
#include "text_panel.h"

#include <gtest/gtest.h>

#include <string>

namespace morux {
namespace {

// Wraps the visible text in a `std::string` so that `EXPECT_EQ` compares contents.
std::string row(const TextPanel &panel, int i) { return std::string(panel.visibleText(i)); }

// Four lines go into three rows: the newest line, "d", sits in row 0, and "a" is no longer kept.
TEST(TextPanel, FourLinesIntoThreeRowsKeepTheNewestThree)
{
    TextPanel console(32, 3);
    for (const char *line : {"a", "b", "c", "d"}) console.pushLine(line);
    EXPECT_EQ(row(console, 0), "d");
    EXPECT_EQ(row(console, 1), "c");
    EXPECT_EQ(row(console, 2), "b");
}

TEST(TextPanel, TwoRowLabelShowsFirstLineOnTop)
{
    TextPanel label(12, 2);
    label.pushLine("stale");
    // After `clear()` the stale line is gone, so "007" is the older of the two lines and shows in
    // row 1.
    label.clear();
    label.pushLine("007");
    label.pushLine("clouds");
    EXPECT_EQ(row(label, 1), "007");
    EXPECT_EQ(row(label, 0), "clouds");
}

TEST(TextPanel, OneRowLabelIsReplacedAndCutToItsColumns)
{
    TextPanel label(12, 1);
    label.pushLine("first");
    char text[64];
    // "%03d" pads 5 to "005". The 12-column row keeps "005 " plus "a_rather", 4 + 8 = 12
    // characters, while `line(0)` keeps the whole string.
    std::snprintf(text, sizeof text, "%03d %s", 5, "a_rather_long_effect_name");
    label.pushLine(text);
    EXPECT_EQ(row(label, 0), "005 a_rather");
    EXPECT_STREQ(label.line(0), text);
}

TEST(TextPanel, LinesOverNinetyNineCharactersAreCut)
{
    TextPanel console(32, 3);
    const std::string longLine(250, 'x');
    console.pushLine(longLine.c_str());
    console.pushLine("next");
    EXPECT_EQ(std::string(console.line(1)), std::string(99, 'x'));
    EXPECT_STREQ(console.line(0), "next");
}

TEST(TextPanel, RowsBeyondCapacityAreNotKept)
{
    TextPanel tall(4, 500);
    // A request for 500 rows is capped at `kMaxRows`.
    EXPECT_EQ(tall.rows(), TextPanel::kMaxRows);
    for (int i = 0; i < 150; ++i) tall.pushLine(std::to_string(i).c_str());
    EXPECT_STREQ(tall.line(0), "149");
    // After 150 pushes, "149" is in row 0 and "50" is in the last row, which gives 149 - (kMaxRows
    // - 1) = 50.
    EXPECT_STREQ(tall.line(TextPanel::kMaxRows - 1), "50");
}

TEST(TextPanel, NullTextIsAnEmptyLine)
{
    TextPanel label(12, 2);
    label.pushLine("x");
    // A null pointer is stored as an empty line and still moves "x" down to row 1.
    label.pushLine(nullptr);
    EXPECT_STREQ(label.line(0), "");
    EXPECT_STREQ(label.line(1), "x");
}

struct GlyphCase {
    int code;
    bool present;
    float u, v;
};

TEST(GlyphCell, GridCellsCountRowsFromTheTopOfTheImage)
{
    // `u` is column/16 and `v` is 1 - (row + 1)/8, where row and column come from code - 32. For
    // 'A', 33 = 2*16 + 1, which gives column 1, row 2, u = 1/16 and v = 1 - 3/8 = 0.625.
    const GlyphCase cases[] = {
        {32, true, 0.0f, 0.875f},      // space: top-left cell
        {'A', true, 1.0f / 16, 0.625f}, // 65: column 1, row 2
        {127, true, 15.0f / 16, 0.25f}, // last used cell: column 15, row 5
        {31, false, 0, 0},
        {128, false, 0, 0},
        {255, false, 0, 0},
    };
    for (const GlyphCase &c : cases) {
        const GlyphCell cell = glyphCell(static_cast<unsigned char>(c.code));
        EXPECT_EQ(cell.present, c.present) << c.code;
        if (!c.present) continue;
        EXPECT_FLOAT_EQ(cell.u, c.u) << c.code;
        EXPECT_FLOAT_EQ(cell.v, c.v) << c.code;
    }
}

}  // namespace
}  // namespace morux

/*
 * Tests LayoutTable, which reads whitespace-separated records of a key and four numbers and stores
 * each one under the matching name it was built with. Text comes in through readText, or through
 * readFile from a path. The record kind decides what is kept: fractional records also get a pixel
 * rectangle converted against the given panel through fractionToPixels, absolute records take
 * their numbers as pixels, and colour records keep only the numbers. Each test then checks an
 * entry's found flag, its raw numbers and its optional rect; the echo argument picks what reading
 * prints to standard output.
 */
#include "layout_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>

namespace morux {
namespace {

// A panel whose width and height differ, so a swapped axis in the conversion shows up in the
// results.
const PixelRect kPanel{0, 0, 1024, 300};

TEST(LayoutFile, FractionalRecordBecomesPixels)
{
    LayoutTable table({"TEX_1"});
    table.readText("TEX_1 0.1 0.5 0.1 0.2\n", RecordKind::Fractional, kPanel, LayoutEcho::None);
    ASSERT_TRUE(table[0].rect);
    // x is 0.1 * 1024 = 102.4, which comes out as 102; y is 0.5 * 300 = 150 and the height is 0.2
    // * 300 = 60.
    EXPECT_EQ(*table[0].rect, (PixelRect{102, 150, 102, 60}));
    EXPECT_FLOAT_EQ(table[0].numbers[0], 0.1f);
}

TEST(LayoutFile, ConversionAddsThePanelOrigin)
{
    const float fractions[4] = {0.5f, 0.25f, 0.5f, 0.5f};
    // The origin (10, 20) is added to x and y only: 10 + 0.5 * 101 = 60.5 gives 60 and 20 + 0.25 *
    // 81 = 40.25 gives 40. The sizes are not offset: 50.5 gives 50 and 40.5 gives 40.
    EXPECT_EQ(fractionToPixels(PixelRect{10, 20, 101, 81}, fractions), (PixelRect{60, 40, 50, 40}));
}

TEST(LayoutFile, FractionsBeyondIntAreHeldAtItsLimits)
{
    const float fractions[4] = {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    // Too large and +infinity give INT_MAX, too negative gives INT_MIN, and NaN gives 0.
    EXPECT_EQ(fractionToPixels(PixelRect{10, 20, 101, 81}, fractions), (PixelRect{most, least, most, 0}));
}

TEST(LayoutFile, TwoRecordsOnOneLinePlaceBoth)
{
    LayoutTable table({"TEX_1", "TEX_2"});
    table.readText("TEX_1 0 0 .1 .1 TEX_2 .1 0 .1 .1\n", RecordKind::Fractional, kPanel, LayoutEcho::None);
    ASSERT_TRUE(table[0].rect && table[1].rect);
    // Both records have a height of 0.1 * 300 = 30. The x of TEX_2 is 0.1 * 1024, which becomes
    // 102.
    EXPECT_EQ(*table[0].rect, (PixelRect{0, 0, 102, 30}));
    EXPECT_EQ(*table[1].rect, (PixelRect{102, 0, 102, 30}));
}

TEST(LayoutFile, RecordMaySpanLines)
{
    LayoutTable table({"BTN_A"});
    // Newlines and leading spaces are only separators: 0.5 * 1024 = 512, 0.5 * 300 = 150, 0.1 *
    // 1024 = 102 and 0.1 * 300 = 30.
    table.readText("BTN_A\n0.5\n0.5 0.1\n  0.1", RecordKind::Fractional, kPanel, LayoutEcho::None);
    ASSERT_TRUE(table[0].rect);
    EXPECT_EQ(*table[0].rect, (PixelRect{512, 150, 102, 30}));
}

TEST(LayoutFile, KeysAreCaseSensitive)
{
    LayoutTable table({"TEX_1"});
    table.readText("tex_1 0.1 0.5 0.1 0.2\n", RecordKind::Fractional, kPanel, LayoutEcho::None);
    EXPECT_FALSE(table[0].found);
    EXPECT_FALSE(table[0].rect);
}

TEST(LayoutFile, BrokenNumberStartsTheNextRecordAndKeepsEarlierNumbers)
{
    LayoutTable table({"TEX_1", "TEX_2", "TEX_3"});
    table.readText("TEX_1 0.1 0.2 0.3 0.4\n"
                   "TEX_2 0.5 TEX_3 0.6 0.7 0.8 0.9\n",
                   RecordKind::Fractional, kPanel, LayoutEcho::None);
    // Only 0.5 is read for TEX_2. Its other three numbers are the ones left from the TEX_1 record,
    // so the four numbers are not reset between records.
    const float expected2[4] = {0.5f, 0.2f, 0.3f, 0.4f};
    const float expected3[4] = {0.6f, 0.7f, 0.8f, 0.9f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(table[1].numbers[i], expected2[i]) << i;
        EXPECT_FLOAT_EQ(table[2].numbers[i], expected3[i]) << i;
    }
}

TEST(LayoutFile, LaterRecordOfAKeyWins)
{
    LayoutTable table({"TERMINAL"});
    // Absolute records ignore the panel, and the second TERMINAL record overwrites the first.
    table.readText("TERMINAL 1 2 3 4 TERMINAL 5 6 7 8", RecordKind::Absolute, PixelRect{}, LayoutEcho::None);
    EXPECT_EQ(*table[0].rect, (PixelRect{5, 6, 7, 8}));
}

TEST(LayoutFile, AbsoluteNumbersStopAtAFractionPart)
{
    // "%d" reads 10 of "10.5"; ".5" is then taken as the next key.
    LayoutTable table({"CONTROL", ".5"});
    table.readText("CONTROL 1 2 3 10.5 4 5 6 7", RecordKind::Absolute, PixelRect{}, LayoutEcho::None);
    EXPECT_EQ(*table[0].rect, (PixelRect{1, 2, 3, 10}));
    // The ".5" left over from "10.5" matched the second key, so the four numbers after it went to
    // that entry.
    EXPECT_EQ(*table[1].rect, (PixelRect{4, 5, 6, 7}));
}

TEST(LayoutFile, LongKeyTokenIsCutToNinetyNineCharacters)
{
    const std::string key99(99, 'K');
    LayoutTable table({key99, "NEXT"});
    // The 499-character token still matches key99. The numbers after it land on that entry, which
    // shows the rest of the token is not read as a further key.
    const std::string text = key99 + std::string(400, 'Z') + " 1 2 3 4 NEXT 5 6 7 8";
    table.readText(text, RecordKind::Absolute, PixelRect{}, LayoutEcho::None);
    ASSERT_TRUE(table[0].rect);
    EXPECT_EQ(*table[0].rect, (PixelRect{1, 2, 3, 4}));
    EXPECT_EQ(*table[1].rect, (PixelRect{5, 6, 7, 8}));
}

TEST(LayoutFile, SignsAndExponentsAreNumbers)
{
    LayoutTable table({"ONCOLOR"});
    // "+0.5", "2.5e-1" and "1." are all read as floats. A colour record keeps its numbers but gets
    // no rect.
    table.readText("ONCOLOR +0.5 -1 2.5e-1 1.", RecordKind::Colour, PixelRect{}, LayoutEcho::None);
    const float expected[4] = {0.5f, -1.0f, 0.25f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(table[0].numbers[i], expected[i]) << i;
    EXPECT_FALSE(table[0].rect);
}

TEST(LayoutFile, MissingFileLeavesEveryEntryAbsent)
{
    LayoutTable table({"ONCOLOR", "OFFCOLOR"});
    // A path that cannot be opened is not reported here; the only result is that no entry is
    // found.
    table.readFile("/nonexistent/btncol.lay", RecordKind::Colour, PixelRect{}, LayoutEcho::None);
    EXPECT_FALSE(table[0].found);
    EXPECT_FALSE(table[1].found);
}

TEST(LayoutFile, ReadsAFile)
{
    const std::string path = ::testing::TempDir() + "layout_file_test.lay";
    std::ofstream(path) << "TERM_TEXT 0.25 0.125 0.5 0.75\n";
    LayoutTable table({"TERM_TEXT"});
    // x = 100 + 0.25 * 200 = 150, y = 0.125 * 100 = 12.5 giving 12, w = 0.5 * 200 = 100 and h =
    // 0.75 * 100 = 75.
    table.readFile(path, RecordKind::Fractional, PixelRect{100, 0, 200, 100}, LayoutEcho::None);
    // The file is removed before the assertions, so it is gone even if an ASSERT returns early.
    std::remove(path.c_str());
    ASSERT_TRUE(table[0].rect);
    EXPECT_EQ(*table[0].rect, (PixelRect{150, 12, 100, 75}));
}

// One echo mode, with the kind of record, the text to read and the exact output it must print.
struct EchoCase {
    LayoutEcho echo;
    RecordKind kind;
    const char *text;
    const char *printed;
};

TEST(LayoutFile, EchoRules)
{
    const PixelRect panel{0, 0, 100, 10};
    // MatchedPixels prints only matched keys, as pixels. RecordsAndFractions prints every record
    // and prints a matched one a second time. RecordsAndPixels adds the converted rectangle: 0.5 *
    // 100 = 50, 0.5 * 10 = 5, 0.25 * 100 = 25 and 1 * 10 = 10.
    const EchoCase cases[] = {
        {LayoutEcho::None, RecordKind::Fractional, "A 0.5 0.5 0.5 0.5", ""},
        {LayoutEcho::MatchedPixels, RecordKind::Absolute, "A 1 2 3 4 OTHER 5 6 7 8", "A 1 2 3 4\n"},
        {LayoutEcho::RecordsAndFractions, RecordKind::Fractional, "OTHER 0 0 0 0 A 0.5 0.5 0.25 1",
         "OTHER 0.000000 0.000000 0.000000 0.000000\n"
         "A 0.500000 0.500000 0.250000 1.000000\n"
         "A 0.500000 0.500000 0.250000 1.000000\n"},
        {LayoutEcho::RecordsAndPixels, RecordKind::Fractional, "A 0.5 0.5 0.25 1",
         "A 0.500000 0.500000 0.250000 1.000000\n"
         "A 50 5 25 10\n"},
    };
    for (const EchoCase &c : cases) {
        // A new table for each case, so a found entry from one case cannot affect the next.
        LayoutTable table({"A"});
        ::testing::internal::CaptureStdout();
        table.readText(c.text, c.kind, panel, c.echo);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.text;
    }
}

}  // namespace
}  // namespace morux

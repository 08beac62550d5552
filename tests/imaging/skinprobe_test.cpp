// skinprobe: the marked areas of a skin measured into layout records, run as
// the staged program; and its two parts, the region scan and the structure
// file reader.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sgi_test_files.h"
#include "sgi_writer.h"
#include "skin_regions.h"
#include "structure_file.h"

namespace {

using morux_test::TempDir;

// A rectangle whose pixels all get the alpha byte marker; x1 and y1 belong to it, so {5, 1, 5, 1}
// is a single pixel.
struct Area {
    int x0, y0, x1, y1;  // inclusive, rows counted from the bottom
    unsigned char marker;
};

struct Skin {
    int width, height;
    std::vector<Area> areas;
    // The "no alpha" cases set 3, and the probe then reports nComp = 0: without the fourth channel
    // no area is found.
    int channels = 4;

    std::vector<unsigned char> rgba() const
    {
        // Every byte starts at 255, so unmarked pixels have alpha 255. The marker goes only into
        // byte 3 of each pixel, and where areas overlap a later area overwrites an earlier one.
        // Example: with width 200, pixel (20, 10) takes its marker at byte (10 * 200 + 20) * 4 + 3
        // = 8083.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height) * 4, 255);
        for (const Area &a : areas)
            for (int y = a.y0; y <= a.y1; ++y)
                for (int x = a.x0; x <= a.x1; ++x)
                    pixels[static_cast<std::size_t>(y * width + x) * 4 + 3] = a.marker;
        return pixels;
    }

    std::string write(const TempDir &dir) const
    {
        const std::string path = dir.file("skin.rgb");
        const std::vector<unsigned char> pixels = rgba();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(morux::writeSgi(path, width, height, channels, pixels.data(), morux::PixelLayout::Rgba,
                                    morux::SgiStorage::RunLength));
        return path;
    }
};

// One row of count one-pixel areas, with marker x at column x, so key k of the structure lands at
// x fraction k / count.
Skin markerPerColumn(int count)
{
    Skin skin{count, 1, {}};
    for (int x = 0; x < count; ++x)
        skin.areas.push_back({x, 0, x, 0, static_cast<unsigned char>(x)});
    return skin;
}

// The four numbers of each record are placeholders: the expected output takes its values from the
// image, not from them.
std::string keys(int count, const std::string &prefix)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += prefix + std::to_string(k) + " 0 0 0 0\n";
    return text;
}

struct Output {
    std::string text;
    int status;
};

Output runSkinprobe(const std::string &arguments)
{
    // Stderr is discarded, so out.text holds only what the program writes to stdout. The arguments
    // go through the shell unquoted, so the paths passed must not contain spaces.
    const std::string command = MORUX_STAGE "/skinprobe " + arguments + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    // The status stays -1 when popen fails.
    Output out{"", -1};
    if (!pipe)
        return out;
    char buffer[4096];
    // Reads until fread returns 0, which happens at the end of the output or on a read error.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.text.append(buffer, n);
    const int status = pclose(pipe);
    // The status is -1 when the child did not exit normally, for example when a signal killed it,
    // so it can never match an exit code of 0 to 255 that a case expects.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// structure is the text of the structure file, expected is the whole of stdout and status is the
// exit code.
struct ProbeCase {
    const char *what;
    Skin skin;
    std::string structure;
    std::string expected;
    int status;
};

class SkinprobeRun : public testing::TestWithParam<ProbeCase> {};

TEST_P(SkinprobeRun, PrintsTheRecordsOrTheError)
{
    const ProbeCase &c = GetParam();
    const TempDir dir;
    const std::string image = c.skin.write(dir);
    const std::string structure = dir.writeText("panel.lay", c.structure);
    const Output out = runSkinprobe(image + " " + structure);
    EXPECT_EQ(out.text, c.expected);
    EXPECT_EQ(out.status, c.status);
}

// Exactly 100 records, the most the program accepts; one more is refused in
// RefusesOverlongKeysRecordCountsAndPaths.
std::string hundredRecords()
{
    std::string text;
    for (int k = 0; k < 100; ++k)
        text += "K" + std::to_string(k) + " 0 0 0 0\n";
    return text;
}

std::string expectedHundredRecords()
{
    std::string text;
    char line[64];
    for (int k = 0; k < 100; ++k) {
        // Paired with markerPerColumn(100): area k is the single pixel at column k of a one-row
        // image, so its x is k / 100 (K37 gives 0.370000), its y is 0 and both extents are 0.
        std::snprintf(line, sizeof line, "K%d %f 0.000000 0.000000 0.000000\n", k, k / 100.0);
        text += line;
    }
    return text;
}

// Each record is the first marked pixel divided by the image size, then (last - first) divided by
// the size. For the slider: x is 20/200 = 0.1, y is 10/100 = 0.1, width is 39/200 = 0.195 and
// height is 19/100 = 0.19. The k-th key takes marker k wherever its area lies. Records may span
// lines, a token that is not a number starts a new record, and the markers must run from 0 without
// gaps.
INSTANTIATE_TEST_SUITE_P(
    Skins, SkinprobeRun,
    testing::Values(
        ProbeCase{"slider", Skin{200, 100, {{20, 10, 59, 29, 0}}}, "SLIDER 0 0 0 0\n",
                  "SLIDER 0.100000 0.100000 0.195000 0.190000\n", 0},
        ProbeCase{"four areas five keys",
                  Skin{40, 10, {{0, 0, 1, 1, 0}, {10, 0, 11, 1, 1}, {20, 0, 21, 1, 2}, {30, 0, 31, 1, 3}}},
                  keys(5, "BTN_"), "Error::structure file inconsistency....nComp = 4, GUIComp = 5\n", 1},
        ProbeCase{"no alpha empty structure", Skin{8, 8, {{1, 1, 2, 2, 0}}, 3}, "", "", 0},
        ProbeCase{"no alpha one key", Skin{8, 8, {{1, 1, 2, 2, 0}}, 3}, "PAD 0 0 0 0\n",
                  "Error::structure file inconsistency....nComp = 0, GUIComp = 1\n", 1},
        ProbeCase{"one pixel area", Skin{10, 4, {{5, 1, 5, 1, 0}}}, "DOT 0 0 0 0",
                  "DOT 0.500000 0.250000 0.000000 0.000000\n", 0},
        ProbeCase{"keys in structure order",
                  Skin{10, 10, {{5, 5, 9, 9, 1}, {0, 0, 4, 4, 0}}}, "LOW .1 .1 .1 .1 HIGH\n.2 .2\n.2 .2\n",
                  "LOW 0.000000 0.000000 0.400000 0.400000\nHIGH 0.500000 0.500000 0.400000 0.400000\n", 0},
        ProbeCase{"broken number starts the next record",
                  Skin{3, 1, {{0, 0, 0, 0, 0}, {1, 0, 1, 0, 1}, {2, 0, 2, 0, 2}}}, "A 0 x 0 0 0 B 1 1 1 1\n",
                  "A 0.000000 0.000000 0.000000 0.000000\nx 0.333333 0.000000 0.000000 0.000000\n"
                  "B 0.666667 0.000000 0.000000 0.000000\n",
                  0},
        ProbeCase{"gap in the markers", Skin{10, 2, {{0, 0, 1, 1, 0}, {5, 0, 6, 1, 2}}}, keys(2, "K"),
                  "Error::marker 1 has no area in the image, the markers must be 0 to 1\n", 1},
        ProbeCase{"a hundred records", markerPerColumn(100), hundredRecords(), expectedHundredRecords(), 0},
        ProbeCase{"key of 99 characters", Skin{2, 2, {{0, 0, 0, 0, 0}}}, std::string(99, 'k') + " 0 0 0 0",
                  std::string(99, 'k') + " 0.000000 0.000000 0.000000 0.000000\n", 0}),
    morux_test::caseName<ProbeCase>);

TEST(Skinprobe, UsageWithoutBothArguments)
{
    // No arguments and a single argument both print the usage line on stdout and exit with status
    // 1.
    for (const char *arguments : {"", "skin.rgb"}) {
        const Output out = runSkinprobe(arguments);
        EXPECT_EQ(out.text, "Usage: ra [inpur image] [input GUI structure]\n");
        EXPECT_EQ(out.status, 1);
    }
}

TEST(Skinprobe, RefusesOverlongKeysRecordCountsAndPaths)
{
    const TempDir dir;
    const std::string image = Skin{2, 2, {{0, 0, 0, 0, 0}}}.write(dir);

    // A key of 100 characters, one over the 99 that the "key of 99 characters" case shows are
    // accepted.
    const std::string longKey = dir.writeText("long.lay", std::string(100, 'k') + " 0 0 0 0\n");
    EXPECT_EQ(runSkinprobe(image + " " + longKey).text, "Error::key longer than 99 characters in " + longKey + "\n");

    const std::string tooMany = dir.writeText("many.lay", hundredRecords() + "EXTRA 0 0 0 0\n");
    const Output many = runSkinprobe(image + " " + tooMany);
    EXPECT_EQ(many.text, "Error::more than 100 records in " + tooMany + "\n");
    EXPECT_EQ(many.status, 1);

    // dir.file only builds the path and the file is never created, so the length error is reported
    // before any attempt to open the file.
    const std::string longPath = dir.file(std::string(100, 'p') + ".lay");
    const Output path = runSkinprobe(image + " " + longPath);
    EXPECT_EQ(path.text, "Error::path longer than 99 characters " + longPath + "\n");
    EXPECT_EQ(path.status, 1);
}

TEST(Skinprobe, MissingFiles)
{
    const TempDir dir;
    const std::string image = Skin{2, 2, {}}.write(dir);
    const std::string structure = dir.file("absent.lay");
    const Output noStructure = runSkinprobe(image + " " + structure);
    EXPECT_EQ(noStructure.text, "Error::Can not find file " + structure + "\n");
    EXPECT_EQ(noStructure.status, 1);

    // A missing image leaves stdout empty, since stderr is discarded, but the program still exits
    // with 1.
    const Output noImage = runSkinprobe(dir.file("absent.rgb") + " " + dir.writeText("s.lay", ""));
    EXPECT_EQ(noImage.text, "");
    EXPECT_EQ(noImage.status, 1);
}

TEST(SkinRegions, FirstIsLowestRowLastIsLastInScanOrder)
{
    // An L shape: marker 3 in row 0 at columns 4..5 and in row 2 at column 1.
    Skin skin{6, 3, {{4, 0, 5, 0, 3}, {1, 2, 1, 2, 3}}};
    const std::vector<unsigned char> pixels = skin.rgba();
    // Pixel rows are scanned from row 0 upward. first is the first marked pixel met and last is
    // the last one, not the corners of a bounding box: here first is (4, 0) and last is (1, 2).
    const morux::SkinRegions regions(pixels.data(), skin.width, skin.height);
    // Only marker 3 is counted; the background alpha of 255 makes no region.
    EXPECT_EQ(regions.count(), 1);
    const auto &r = regions.region(3);
    EXPECT_EQ(r.firstX, 4);
    EXPECT_EQ(r.firstY, 0);
    EXPECT_EQ(r.lastX, 1);
    EXPECT_EQ(r.lastY, 2);
    EXPECT_FALSE(regions.region(0).found());
}

TEST(StructureFile, ReadsKeysAcrossLinesAndRecords)
{
    char text[] = "A 1 2 3 4 B\n5 6\n7 8\n\nC 1 2";
    // sizeof text - 1 leaves out the terminating zero byte, and the unique_ptr closes the memory
    // stream with fclose.
    std::unique_ptr<FILE, int (*)(FILE *)> file(fmemopen(text, sizeof text - 1, "r"), std::fclose);
    // The keys come out in order whether a record ends mid-line or spans lines. The blank line is
    // skipped, and the last record C keeps its key even though it has only two numbers.
    const morux::StructureKeys structure = morux::readStructureKeys(file.get(), "mem");
    EXPECT_EQ(structure.error, "");
    EXPECT_EQ(structure.keys, (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace

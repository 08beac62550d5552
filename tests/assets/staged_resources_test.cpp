// The staged resource folder and demo pictures: every layout parses with the
// control surface's own reader, places every key inside its owner without
// overlaps, and every skin and picture decodes with the image reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "layout_file.h"
#include "panel_designs.h"
#include "screen_layout_geometry.h"
#include "screen_sizes.h"
#include "sgi_image.h"

namespace {

using morux::LayoutTable;
using morux::PixelRect;
using morux::RecordKind;
using morux::LayoutEcho;

// MORUX_STAGE must come from the build as a string literal naming the staged folder. Both paths
// end in a slash, so file names are appended directly.
const std::string kResources = std::string(MORUX_STAGE) + "/resources/";
const std::string kTextureBank = std::string(MORUX_STAGE) + "/texture_bank000/";

// The rectangles are treated as half-open, so rectangles that only share an edge do not overlap.
// For example, a at x 0 with width 10 and b at x 10 give 10 < 10, which is false.
bool overlaps(const PixelRect &a, const PixelRect &b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Edges may coincide, so a rectangle equal to its owner counts as inside it.
bool inside(const PixelRect &inner, const PixelRect &outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// For prefix "screen" and a 1920 x 1080 size this gives resources/screen1920x1080.lay.
std::string sizeName(const char *prefix, morux_assets::ScreenSize size)
{
    return kResources + prefix + std::to_string(size.width) + "x" + std::to_string(size.height) + ".lay";
}

// Every entry of the table, which must all have been placed.
std::vector<PixelRect> placed(const LayoutTable &table)
{
    std::vector<PixelRect> rects;
    for (const auto &entry : table.entries()) {
        EXPECT_TRUE(entry.rect.has_value()) << entry.key << " is not placed";
        // An unplaced entry is reported and skipped, so the result can be shorter than the table.
        // The callers' size assertions then stop the test.
        if (entry.rect) rects.push_back(*entry.rect);
    }
    return rects;
}

// The message names come from table[i] and table[j]. They match rects[i] and rects[j] only when
// placed kept every entry of the table.
void expectApart(const std::vector<PixelRect> &rects, const LayoutTable &table, const std::string &file)
{
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(overlaps(rects[i], rects[j])) << file << ": " << table[i].key << " overlaps " << table[j].key;
}

// Every area lies inside the screen, no two areas overlap and their areas add up to the screen's
// area. Together these show that the five panels and the first output region tile the screen with
// no gap.
TEST(StagedScreenLayouts, OutputAndPanelsTileEveryScreen)
{
    for (const auto size : morux_assets::kScreenSizes) {
        const PixelRect screen{0, 0, size.width, size.height};
        LayoutTable regions({"MORU_REND1", "MORU_REND2"});
        regions.readFile(sizeName("screen", size), RecordKind::Absolute, screen, LayoutEcho::None);
        LayoutTable panels({"SWITCHER", "TRACKVIEW", "CONTROL", "BPMCONTROL", "TERMINAL"});
        panels.readFile(sizeName("gui", size), RecordKind::Absolute, screen, LayoutEcho::None);

        std::vector<PixelRect> areas = placed(panels);
        const std::vector<PixelRect> output = placed(regions);
        ASSERT_EQ(areas.size(), 5u) << size.width << "x" << size.height;
        ASSERT_EQ(output.size(), 2u) << size.width << "x" << size.height;
        // The second region covers the whole screen, so only the first region takes part in the
        // tiling.
        EXPECT_EQ(output[1], screen) << "the last region is the whole screen";

        areas.push_back(output[0]);
        // Each product is widened to long before multiplying, so large screens cannot overflow
        // int.
        long covered = 0;
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_TRUE(inside(areas[i], screen)) << size.width << "x" << size.height << " area " << i;
            EXPECT_GT(areas[i].width, 0);
            EXPECT_GT(areas[i].height, 0);
            covered += static_cast<long>(areas[i].width) * areas[i].height;
            for (size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE(overlaps(areas[i], areas[j])) << size.width << "x" << size.height << " areas " << i << ", " << j;
        }
        EXPECT_EQ(covered, static_cast<long>(size.width) * size.height) << "panels and output fill the screen";
        // For example, a screen 1920 wide needs an output region at least 960 wide.
        EXPECT_GE(output[0].width * 2, size.width) << "the output region takes at least half the width";
    }
}

TEST(StagedScreenLayouts, TwoHeadDesktopsShowTheOutputOnTheRightHeadAndThePanelsOnTheLeft)
{
    for (const auto size : morux_assets::kDualHeadSizes) {
        const PixelRect screen{0, 0, size.width, size.height};
        const PixelRect left{0, 0, size.width / 2, size.height};
        // The right half takes width - width / 2, so an odd width loses no column. For example,
        // 3841 gives a left half 1920 wide and a right half from 1920 that is 1921 wide.
        const PixelRect right{size.width / 2, 0, size.width - size.width / 2, size.height};
        LayoutTable regions({"MORU_REND1", "MORU_REND2"});
        regions.readFile(sizeName("screen", size), RecordKind::Absolute, screen, LayoutEcho::None);
        const std::vector<PixelRect> output = placed(regions);
        ASSERT_EQ(output.size(), 2u) << size.width << "x" << size.height;
        EXPECT_EQ(output[0], right) << size.width << "x" << size.height;
        EXPECT_EQ(output[1], screen) << size.width << "x" << size.height;

        LayoutTable panels({"SWITCHER", "TRACKVIEW", "CONTROL", "BPMCONTROL", "TERMINAL"});
        panels.readFile(sizeName("gui", size), RecordKind::Absolute, screen, LayoutEcho::None);
        const std::vector<PixelRect> areas = placed(panels);
        ASSERT_EQ(areas.size(), 5u) << size.width << "x" << size.height;
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_TRUE(inside(areas[i], left)) << size.width << "x" << size.height << " panel " << i;
            for (size_t j = i + 1; j < areas.size(); ++j) EXPECT_FALSE(overlaps(areas[i], areas[j]));
        }
    }
}

// Each case names the panel's layout file, the key of that panel's rectangle in the gui layouts,
// and the function that gives its painted design.
struct PanelCase {
    const char *file;
    const char *guiKey;
    morux_assets::PanelDesign (*design)();
};

const PanelCase kPanels[] = {
    {"tv.lay", "TRACKVIEW", morux_assets::trackViewDesign},
    {"cntl.lay", "CONTROL", morux_assets::controlDesign},
    {"sw.lay", "SWITCHER", morux_assets::switcherDesign},
    {"bpm.lay", "BPMCONTROL", morux_assets::bpmDesign},
    {"term.lay", "TERMINAL", morux_assets::terminalDesign},
};

TEST(StagedPanelLayouts, MeasuredControlsMatchThePaintedSkinsAtEverySize)
{
    for (const PanelCase &c : kPanels) {
        const morux_assets::PanelDesign design = c.design();
        std::vector<std::string> keys;
        for (const auto &control : design.controls) keys.push_back(control.key);

        // On the design screen the measured rectangles are the painted ones (to a pixel).
        LayoutTable atDesign(keys);
        // Fractional records are placed in a panel at the origin with the design's own size, so
        // they should map back to the painted pixels.
        const PixelRect designPanel{0, 0, design.width, design.height};
        atDesign.readFile(kResources + c.file, RecordKind::Fractional, designPanel, LayoutEcho::None);
        const std::vector<PixelRect> measured = placed(atDesign);
        ASSERT_EQ(measured.size(), design.controls.size()) << c.file;
        for (size_t k = 0; k < measured.size(); ++k) {
            const morux_assets::Rect painted = design.controls[k].rect;
            // The tolerance of one pixel leaves room for rounding when fractions are turned into
            // pixels.
            EXPECT_NEAR(measured[k].x, painted.x, 1) << c.file << " " << keys[k];
            EXPECT_NEAR(measured[k].y, painted.y, 1) << c.file << " " << keys[k];
            EXPECT_NEAR(measured[k].width, painted.width, 1) << c.file << " " << keys[k];
            EXPECT_NEAR(measured[k].height, painted.height, 1) << c.file << " " << keys[k];
        }

        // On every screen, inside the panel, apart, and not degenerate.
        for (const auto size : morux_assets::kScreenSizes) {
            LayoutTable gui({c.guiKey});
            // The panel's rectangle on this screen comes from the gui layout. It is then the owner
            // of the panel's fractional records.
            gui.readFile(sizeName("gui", size), RecordKind::Absolute, {}, LayoutEcho::None);
            ASSERT_TRUE(gui[0].rect.has_value());
            LayoutTable table(keys);
            table.readFile(kResources + c.file, RecordKind::Fractional, *gui[0].rect, LayoutEcho::None);
            const std::vector<PixelRect> rects = placed(table);
            for (size_t k = 0; k < rects.size(); ++k) {
                EXPECT_TRUE(inside(rects[k], *gui[0].rect)) << c.file << " " << keys[k];
                EXPECT_GE(rects[k].width, 8) << c.file << " " << keys[k] << " at " << size.width;
                EXPECT_GE(rects[k].height, 6) << c.file << " " << keys[k] << " at " << size.width;
            }
            // This check relies on placed having kept every key, which the inside checks above
            // also need.
            expectApart(rects, table, c.file);
        }
    }
}

TEST(StagedColours, OnAndOffColoursAreSetAndDistinct)
{
    LayoutTable colours({"ONCOLOR", "OFFCOLOR"});
    // Each colour record holds four numbers in 0..1. The brightness sum uses only the first three,
    // so the fourth is not counted.
    colours.readFile(kResources + "btncol.lay", RecordKind::Colour, {}, LayoutEcho::None);
    ASSERT_TRUE(colours[0].found && colours[1].found);
    float brightness[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(colours[i].numbers[k], 0.0f);
            EXPECT_LE(colours[i].numbers[k], 1.0f);
            if (k < 3) brightness[i] += colours[i].numbers[k];
        }
    EXPECT_GT(brightness[0], brightness[1]) << "the selected track stands out";
}

// n & (n - 1) clears the lowest set bit, so the result is zero only for a single bit. For example,
// 8 & 7 is 0 and 12 & 11 is 8. The n > 0 test rules out 0.
bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// This is the mean of red, green and blue, each weighted by alpha, over the given rows, on a
// 0..255 scale. Pixels are read four bytes apiece. For example, opaque white rows give 255 and
// white at alpha 0 gives 0.
double meanBrightness(const morux::SgiImage &image, int firstRow, int rows)
{
    double sum = 0;
    for (int y = firstRow; y < firstRow + rows; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char *p = image.pixels.get() + (static_cast<size_t>(y) * image.width + x) * 4;
            sum += (p[0] + p[1] + p[2]) * (p[3] / 255.0);
        }
    return sum / (static_cast<double>(rows) * image.width * 3);
}

TEST(StagedSkins, BackgroundsAreOpaque)
{
    for (const char *name : {"tv.rgb", "cntl.rgb", "sw.rgb", "bpm.rgb", "term.rgb"}) {
        const morux::SgiDecodeResult decoded = morux::decodeSgiFile(kResources + name);
        ASSERT_TRUE(decoded.ok()) << name << ": " << decoded.message;
        const morux::SgiImage &image = decoded.image;
        const size_t pixels = static_cast<size_t>(image.width) * image.height;
        size_t opaque = 0;
        // A pixel counts only when its fourth byte is exactly 255.
        for (size_t i = 0; i < pixels; ++i) opaque += image.pixels.get()[i * 4 + 3] == 255;
        EXPECT_EQ(opaque, pixels) << name;
    }
}

TEST(StagedSkins, ButtonFacesHaveALitUpperHalfAndPowerOfTwoHeights)
{
    for (const char *name : {"GUIbtn.rgb", "tbankl.rgb", "tbankr.rgb", "ebankl.rgb", "ebankr.rgb", "cntlpad.rgb",
                             "cntlreset.rgb", "bpmpad.rgb", "bpmreset.rgb"}) {
        const morux::SgiDecodeResult decoded = morux::decodeSgiFile(kResources + name);
        ASSERT_TRUE(decoded.ok()) << name << ": " << decoded.message;
        const morux::SgiImage &image = decoded.image;
        EXPECT_TRUE(powerOfTwo(image.height)) << name << " halves must split at t = 0.5";
        const int half = image.height / 2;
        // The rows from index half onward must average more than 1.5 times the brightness of the
        // rows before them.
        EXPECT_GT(meanBrightness(image, half, half), 1.5 * meanBrightness(image, 0, half)) << name;
    }
}

TEST(StagedSkins, SliderAndFontHavePowerOfTwoSides)
{
    for (const char *name : {"GUIslider.rgb", "ascii.rgb"}) {
        const morux::SgiDecodeResult decoded = morux::decodeSgiFile(kResources + name);
        ASSERT_TRUE(decoded.ok()) << name << ": " << decoded.message;
        EXPECT_TRUE(powerOfTwo(decoded.image.width) && powerOfTwo(decoded.image.height)) << name;
        EXPECT_EQ(decoded.image.components, 4) << name;
    }
}

// A missing folder yields an empty list instead of throwing. Sorting keeps the order of failures
// the same from run to run.
std::vector<std::filesystem::path> filesIn(const std::string &folder)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto &entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(StagedDemoPictures, SubBanksKeepTheSlotRulesAndPicturesAreDetailed)
{
    struct SubBank {
        const char *name;
        size_t minimum, maximum;  // files of imgs and movs together
    };
    for (const SubBank bank : {SubBank{"subbank00", 1, 7}, SubBank{"subbank01", 1, 8}, SubBank{"subbank02", 8, 8},
                               SubBank{"subbank03", 8, 8}}) {
        const std::string folder = kTextureBank + bank.name;
        const auto pictures = filesIn(folder + "/imgs");
        // Missing imgs or movs folders count as zero files, so the minimum still catches a bank
        // that is absent.
        const size_t total = pictures.size() + filesIn(folder + "/movs").size();
        EXPECT_GE(total, bank.minimum) << bank.name;
        EXPECT_LE(total, bank.maximum) << bank.name;
        for (const auto &path : pictures) {
            const morux::SgiDecodeResult decoded = morux::decodeSgiFile(path.string());
            ASSERT_TRUE(decoded.ok()) << path << ": " << decoded.message;
            const morux::SgiImage &image = decoded.image;
            // Three components are expected, but the loop below still steps four bytes per pixel,
            // as the other readers in this file do.
            EXPECT_EQ(image.components, 3) << path;
            // Detailed: many distinct grey levels, not a flat or two-tone picture.
            std::vector<bool> seen(256, false);
            const size_t pixels = static_cast<size_t>(image.width) * image.height;
            for (size_t i = 0; i < pixels; ++i) {
                const unsigned char *p = image.pixels.get() + i * 4;
                // The weights 2, 5 and 1 add up to 8, so the level stays within 0..255. For
                // example, (100, 200, 50) gives (200 + 1000 + 50) / 8 = 156.
                seen[(p[0] * 2 + p[1] * 5 + p[2]) / 8] = true;
            }
            // At least 48 of the 256 levels must occur.
            EXPECT_GE(std::count(seen.begin(), seen.end(), true), 48) << path;
        }
    }
}

}  // namespace

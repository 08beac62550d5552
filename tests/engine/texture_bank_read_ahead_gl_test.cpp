// The texture bank scan with the built still-image source, which reads a
// sub-bank's pictures ahead on start-up threads: the printed lines, console
// entries, slots and texture contents are those of a scan that reads each
// picture when its file is opened, with rejected, empty and garbage files
// among the good ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "fixture_folder.h"
#include "gl_context.h"
#include "gl_texture.h"
#include "pixel_source.h"
#include "sgi_writer.h"
#include "texture_bank.h"

namespace {

using morux::TextureBank;
using morux_test::FixtureFolder;

// Pixel (x, y) of picture number k.
std::vector<unsigned char> numberedPixel(int k, int x, int y)
{
    // Each channel mixes the picture number k with the position, so a texel copied from the wrong
    // picture or place fails; the casts wrap modulo 256. For k=1, x=2, y=3 the pixel is (19, 21,
    // 20, 254).
    return {static_cast<unsigned char>(x * 9 + k), static_cast<unsigned char>(y * 7), static_cast<unsigned char>(k * 20),
            static_cast<unsigned char>(255 - k)};
}

void writePicture(const FixtureFolder &folder, const std::string &relative, int k, int width, int height)
{
    // Rows go in from y=0 with no padding between them, four bytes per pixel, which is the layout
    // writeSgi is told with PixelLayout::Rgba.
    std::vector<unsigned char> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::vector<unsigned char> pixel = numberedPixel(k, x, y);
            rgba.insert(rgba.end(), pixel.begin(), pixel.end());
        }
    folder.addFile(relative);
    // ASSERT_TRUE in a void helper only ends this helper on failure; the calling SetUpTestSuite
    // goes on writing the remaining files.
    ASSERT_TRUE(morux::writeSgi(folder.path(relative), width, height, 4, rgba.data(), morux::PixelLayout::Rgba,
                                morux::SgiStorage::RunLength));
}

void writeBytes(const FixtureFolder &folder, const std::string &relative, const std::string &bytes)
{
    folder.addFile(relative);
    // Binary mode keeps the bytes as given; an empty string leaves a zero-length file.
    std::ofstream(folder.path(relative), std::ios::binary) << bytes;
}

// What one slot showed after a scan; texels stays empty for a slot that is not valid.
struct SlotSeen {
    bool valid = false;
    std::string name;
    int textureWidth = 0, textureHeight = 0;
    float smax = 0, tmax = 0;
    std::vector<uint8_t> texels;
};

// Everything a scan produced: captured stdout and stderr, the console lines in the order the
// callback got them, and one SlotSeen per slot in slot order.
struct ScanSeen {
    std::string out, err;
    std::vector<std::string> console;
    std::vector<SlotSeen> slots;
};

// Capture starts before sources.load, so lines printed while loading the source module are
// compared too. readAheadThreads 0 gives the baseline kept in sequential_.
ScanSeen scanWith(const FixtureFolder &folder, unsigned readAheadThreads)
{
    morux_test::ensureGlWindow();
    ScanSeen seen;
    morux::PixelSources sources;
    TextureBank bank;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sources.load(folder.root());
    // The callback copies each line into a string as it arrives.
    bank.scan(sources, folder.root(), [&seen](const char *line) { seen.console.emplace_back(line); },
              readAheadThreads);
    // Both captures are ended before any texture is read back, so read-back output is not part of
    // out or err.
    seen.err = testing::internal::GetCapturedStderr();
    seen.out = testing::internal::GetCapturedStdout();
    for (int i = 0; i < TextureBank::kSlotCount; ++i) {
        const morux::TextureSlot &slot = bank.slot(i);
        // The last field stays empty here and is filled only for valid slots, since an invalid
        // slot has no texture to read.
        SlotSeen s{slot.valid(), slot.name(), slot.textureWidth(), slot.textureHeight(), slot.smax(), slot.tmax(), {}};
        if (slot.valid()) s.texels = morux_test::readTexture(slot.texture(), slot.textureWidth(), slot.textureHeight());
        seen.slots.push_back(s);
    }
    return seen;
}

// Sub-bank 00: good pictures with an empty file, a garbage file, a name the
// source does not take and a name too long for the frame between them. Sub-bank 01: ten files, two of them
// bad, fill its eight slots exactly; the eleventh is left out.
class ReadAheadBank : public testing::Test {
protected:
    // Runs once before the tests of each suite that uses this fixture, including the derived
    // ReadAheadThreads, so each suite gets its own folder and baseline scan.
    static void SetUpTestSuite()
    {
        folder_ = new FixtureFolder;
        // Puts the built still-image source module into the folder at morulib/imagefeed.so, next
        // to the texture_bank000 tree that sources.load and the scan are given.
        folder_->addModule(REAL_IMAGE_SOURCE_PATH, "morulib/imagefeed.so");
        const std::string first = "texture_bank000/subbank00/imgs/";
        writePicture(*folder_, first + "a.rgb", 1, 8, 8);
        // 36 characters: more than a frame's name holds, so it is passed over.
        writePicture(*folder_, first + "abcdefghijklmnopqrstuvwxyz012345.rgb", 2, 4, 4);
        // The empty b.rgb is the file whose printed lines the first test checks.
        writeBytes(*folder_, first + "b.rgb", "");
        writeBytes(*folder_, first + "c.rgb", std::string(700, 'x'));
        writePicture(*folder_, first + "d.rgb", 4, 5, 3);
        // Written as a valid picture, so only its .bw name keeps it out of the bank.
        writePicture(*folder_, first + "e.bw", 5, 4, 4);
        writePicture(*folder_, first + "f.rgb", 6, 16, 4);
        writePicture(*folder_, first + "g.rgb", 7, 2, 2);
        const std::string second = "texture_bank000/subbank01/imgs/";
        // Writes p00 to p10, eleven files. p02 and p05 are bad, so the nine good ones p00, p01,
        // p03, p04, p06, p07, p08, p09 and p10 compete for eight slots and p10 gets none.
        for (int k = 0; k <= 10; ++k) {
            // Two-digit numbers give names p00 to p10.
            const std::string name = second + "p" + (k < 10 ? "0" : "") + std::to_string(k) + ".rgb";
            if (k == 2)
                writeBytes(*folder_, name, "\x01\xDA");
            else if (k == 5)
                writeBytes(*folder_, name, "");
            else
                writePicture(*folder_, name, 10 + k, 4, 2);
        }
        // The scan that reads each file when opened; every test compares against it.
        sequential_ = new ScanSeen(scanWith(*folder_, 0));
    }
    static void TearDownTestSuite()
    {
        // The scan results are deleted before the folder they were read from.
        delete sequential_;
        delete folder_;
    }

    static FixtureFolder *folder_;
    static ScanSeen *sequential_;
};

FixtureFolder *ReadAheadBank::folder_ = nullptr;
ScanSeen *ReadAheadBank::sequential_ = nullptr;

TEST_F(ReadAheadBank, ReadingEachFileWhenOpenedFillsTheSlotsByTheRules)
{
    struct Expected {
        int slot;
        const char *name;
        int k, width, height, textureWidth, textureHeight;
    };
    // Bad and skipped files take no slot: sub-bank 00's four good pictures land in slots 0 to 3 in
    // this order, and sub-bank 01 starts at slot 8. There p00 and p01 take 8 and 9, p03 to p09
    // take 10 to 15, and p10 is left out. Texture sizes round up to powers of two, e.g. d.rgb at
    // 5x3 gets 8x4.
    const std::vector<Expected> filled = {
        {0, "a.rgb", 1, 8, 8, 8, 8},    {1, "d.rgb", 4, 5, 3, 8, 4},    {2, "f.rgb", 6, 16, 4, 16, 4},
        {3, "g.rgb", 7, 2, 2, 2, 2},
        {8, "p00.rgb", 10, 4, 2, 4, 2}, {9, "p01.rgb", 11, 4, 2, 4, 2}, {10, "p03.rgb", 13, 4, 2, 4, 2},
        {15, "p09.rgb", 19, 4, 2, 4, 2}};
    for (const Expected &e : filled) {
        const SlotSeen &slot = sequential_->slots[static_cast<size_t>(e.slot)];
        ASSERT_TRUE(slot.valid) << e.name;
        EXPECT_EQ(slot.name, e.name);
        ASSERT_EQ(slot.textureWidth, e.textureWidth) << e.name;
        ASSERT_EQ(slot.textureHeight, e.textureHeight) << e.name;
        // Only the picture's own rectangle is compared; the padding texels are not checked here.
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const uint8_t *texel = morux_test::texelAt(slot.texels, e.textureWidth, x, y);
                EXPECT_EQ(std::vector<unsigned char>(texel, texel + 4), numberedPixel(e.k, x, y))
                    << e.name << " " << x << "," << y;
            }
    }
    // Slot 4 is the first unused slot of sub-bank 00 and slot 16 the first past sub-bank 01's
    // eight, so p10 did not spill over.
    for (int slot : {4, 16}) EXPECT_FALSE(sequential_->slots[static_cast<size_t>(slot)].valid) << slot;
    const std::string imgs = folder_->path("texture_bank000/subbank00/imgs/");
    // The empty file's reading line, loading line with its full path and error line must come
    // together in this exact sequence.
    EXPECT_NE(sequential_->out.find("callback::Reading RGB Movie file ...b.rgb 5Loading RGB file ..  " + imgs +
                                    "b.rgb\nError Reading image file " + imgs + "b.rgb\n"),
              std::string::npos)
        << sequential_->out;
}

// The parameter is the number of read-ahead threads. The folder and baseline come from the
// inherited static members.
class ReadAheadThreads : public ReadAheadBank, public testing::WithParamInterface<unsigned> {};

TEST_P(ReadAheadThreads, SameLinesSlotsAndTexturesAsReadingEachFileWhenOpened)
{
    const ScanSeen ahead = scanWith(*folder_, GetParam());
    // Whole-string equality means the read-ahead scan prints the same lines in the same order as
    // the baseline.
    EXPECT_EQ(ahead.out, sequential_->out);
    EXPECT_EQ(ahead.err, sequential_->err);
    EXPECT_EQ(ahead.console, sequential_->console);
    ASSERT_EQ(ahead.slots.size(), sequential_->slots.size());
    for (size_t i = 0; i < ahead.slots.size(); ++i) {
        const SlotSeen &a = ahead.slots[i];
        const SlotSeen &s = sequential_->slots[i];
        EXPECT_EQ(a.valid, s.valid) << "slot " << i;
        EXPECT_EQ(a.name, s.name) << "slot " << i;
        EXPECT_EQ(a.textureWidth, s.textureWidth) << "slot " << i;
        EXPECT_EQ(a.textureHeight, s.textureHeight) << "slot " << i;
        EXPECT_EQ(a.smax, s.smax) << "slot " << i;
        EXPECT_EQ(a.tmax, s.tmax) << "slot " << i;
        // Compared inside EXPECT_TRUE so a mismatch reports the slot without dumping both texel
        // vectors.
        EXPECT_TRUE(a.texels == s.texels) << "slot " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ReadAheadThreads, testing::Values(1u, 2u, 4u));

}  // namespace

namespace {

// While the show plays the pictures come in through applyLoaded: never more
// than one new texture a call, in the slots scan gives them, until all are in.
TEST_F(ReadAheadBank, PlayingTheBankFillsAtMostOneSlotAFrame)
{
    // Only stdout is captured here; stderr is left alone.
    morux_test::ensureGlWindow();
    morux::PixelSources sources;
    TextureBank bank;
    testing::internal::CaptureStdout();
    sources.load(folder_->root());
    // startScan returns while loading goes on with 2 read-ahead threads and no console callback;
    // textures appear only through applyLoaded.
    bank.startScan(sources, folder_->root(), nullptr, 2);
    const auto filled = [&bank] {
        int count = 0;
        for (int i = 0; i < TextureBank::kSlotCount; ++i) count += bank.slot(i).valid() ? 1 : 0;
        return count;
    };
    // The baseline's valid slots give the count every slot must reach, eight with this folder.
    const int expected = static_cast<int>(std::count_if(sequential_->slots.begin(), sequential_->slots.end(),
                                                        [](const SlotSeen &s) { return s.valid; }));
    int before = filled();
    EXPECT_EQ(before, 0);
    // Stands in for the show's frame loop. It stops once loading() is false, or after 5000 frames
    // with a 1 ms sleep each, so a stuck load ends the test instead of hanging it.
    for (int frame = 0; frame < 5000 && bank.loading(); ++frame) {
        bank.applyLoaded();
        const int now = filled();
        // A call may add nothing while files are still being read, but never more than one slot.
        EXPECT_LE(now - before, 1) << "frame " << frame;
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Ends the capture and discards what was printed.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(bank.loading());
    EXPECT_EQ(filled(), expected);
    for (int i = 0; i < TextureBank::kSlotCount; ++i) {
        EXPECT_EQ(bank.slot(i).valid(), sequential_->slots[static_cast<size_t>(i)].valid) << "slot " << i;
        if (bank.slot(i).valid()) {
            EXPECT_EQ(bank.slot(i).name(), sequential_->slots[static_cast<size_t>(i)].name);
            // The texture holds the picture; the frame no longer does.
            EXPECT_EQ(bank.frame(i).pixels, nullptr) << "slot " << i;
            // The read-back texture must match the baseline byte for byte, padding included.
            EXPECT_TRUE(morux_test::readTexture(bank.slot(i).texture(), bank.slot(i).textureWidth(),
                                                bank.slot(i).textureHeight()) ==
                        sequential_->slots[static_cast<size_t>(i)].texels)
                << "slot " << i;
        }
    }
}

}  // namespace

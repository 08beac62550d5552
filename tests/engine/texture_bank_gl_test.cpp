// The pixel-source host and the texture bank scan with fake pixel sources laid
// out in temporary working folders, and the per-frame upkeep of movie slots.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "fake_pixel_source_log.h"
#include "fixture_folder.h"
#include "gl_context.h"
#include "gl_texture.h"
#include "pixel_source.h"
#include "texture_bank.h"

namespace {

using morux::PixelSources;
using morux::TextureBank;
using morux::TextureSlot;
using morux_test::FixtureFolder;

// Which fake sources go into morulib; by default only the image and movie positions are filled,
// and movieWithoutRewind swaps the movie build for the one without Rewind under the same file
// name.
struct SourceSet {
    bool image = true;
    bool movie = true;
    bool video = false;
    bool screen = false;
    bool movieWithoutRewind = false;
};

// The video and screen positions get further copies of the still build, so each position counts
// its own calls.
void addSources(const FixtureFolder &folder, const SourceSet &set)
{
    if (set.image) folder.addModule(FAKE_STILL_SOURCE_PATH, "morulib/imagefeed.so");
    if (set.movie)
        folder.addModule(set.movieWithoutRewind ? FAKE_SOURCE_WITHOUT_REWIND_PATH : FAKE_MOVIE_SOURCE_PATH,
                         "morulib/moviefeed.so");
    if (set.video) folder.addModule(FAKE_STILL_SOURCE_PATH, "morulib/videofeed.so");
    if (set.screen) folder.addModule(FAKE_STILL_SOURCE_PATH, "morulib/screenfeed.so");
}

// Each opened library is kept in a static vector that is never cleared, so it stays open while the
// returned reference is read.
const FakeSourceLog &sourceLog(const std::string &path)
{
    static std::vector<morux::DynamicLibrary> opened;
    opened.emplace_back();
    FakeSourceLogFn log = nullptr;
    if (!opened.back().open(path) || !opened.back().bind("fakeSourceLog", log)) {
        ADD_FAILURE() << "no fake source at " << path;
        // On failure a default log is returned instead of a dangling reference: all counts are
        // zero and initializeArgument is -1, so later expectations fail visibly.
        static const FakeSourceLog none;
        return none;
    }
    return *log();
}

// Start-up steps 8 to 11 on a fixture folder.
class BankFixture {
public:
    // GL comes first because the scan uploads textures. Stdout is captured around both load and
    // scan so that the printed report ends up in out. The feedback slot is created before the
    // scan, and only when a screen feed loaded, so that it can take slot 0.
    BankFixture(const SourceSet &set, const std::vector<std::string> &files)
    {
        morux_test::ensureGlWindow();
        addSources(folder, set);
        for (const std::string &file : files) folder.addFile("texture_bank000/" + file);
        testing::internal::CaptureStdout();
        sources.load(folder.root());
        if (sources.hasScreenFeed()) bank.createFeedbackSlot(512);
        bank.scan(sources, folder.root(), [this](const char *line) { console.emplace_back(line); });
        out = testing::internal::GetCapturedStdout();
    }

    // Members are destroyed in reverse order, so the bank and the sources go before the folder
    // that holds their libraries is removed.
    FixtureFolder folder;
    PixelSources sources;
    TextureBank bank;
    std::vector<std::string> console;
    std::string out;
};

struct SlotCase {
    const char *title;
    SourceSet sources;
    std::vector<std::string> files;          // under texture_bank000/
    std::map<int, std::string> filled;       // slot -> name
    std::vector<int> empty;                  // slots with no texture
};

class TextureBankScan : public testing::TestWithParam<SlotCase> {};

// The Feedback slot has no pixel frame, so only its name is checked.
TEST_P(TextureBankScan, FillsTheSlotsByTheRules)
{
    const SlotCase &c = GetParam();
    BankFixture fixture(c.sources, c.files);
    for (const auto &[slot, name] : c.filled) {
        const TextureSlot &s = fixture.bank.slot(slot);
        EXPECT_TRUE(s.valid()) << "slot " << slot;
        EXPECT_STREQ(s.name(), name.c_str()) << "slot " << slot;
        if (name == "Feedback") continue;
        const PixelFrame &frame = fixture.bank.frame(slot);
        EXPECT_EQ(s.frame(), &frame);
        EXPECT_EQ(frame.slot, slot);
        EXPECT_STREQ(frame.title, name.c_str());
        // A slot's expected kind follows from its file name: a name containing ".avi" is a movie,
        // any other a still image.
        const bool movie = name.find(".avi") != std::string::npos;
        EXPECT_EQ(s.kind(), movie ? TextureSlot::kMovie : TextureSlot::kStillImage) << "slot " << slot;
        const std::string path = std::string(frame.path);
        // 6 is the length of "/movs/" or "/imgs/". For "m.avi" (5 characters) the last 11
        // characters of the path must be "/movs/m.avi".
        EXPECT_EQ(path.substr(path.size() - name.size() - 6), std::string(movie ? "/movs/" : "/imgs/") + name);
    }
    for (int slot : c.empty) EXPECT_FALSE(fixture.bank.slot(slot).valid()) << "slot " << slot;
}

// For example, ("subbank01/movs/", "m", 3, ".avi") gives m0.avi, m1.avi and m2.avi in that folder.
std::vector<std::string> numbered(const std::string &folder, const std::string &stem, int count, const char *suffix)
{
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) files.push_back(folder + stem + std::to_string(i) + suffix);
    return files;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fields in order: image, movie, video, screen, movieWithoutRewind. The cases expect eight slots
// per subbank: subbank01 starts at 8, subbank02 at 16 and subbank15 at 120. In
// MoviesFirstThenImages the three movies take 8 to 10 and i0 to i4 take 11 to 15, so i5 finds no
// room and 16 stays empty.
std::vector<SlotCase> slotCases()
{
    const std::vector<std::string> firstBank = {"subbank00/movs/m.avi", "subbank00/imgs/a.rgb"};
    SourceSet all{true, true, true, true};
    SourceSet screenOnly{true, true, false, true};
    SourceSet videoOnly{true, true, true, false};
    SourceSet noMovies{true, false, true, true};
    SourceSet movieWithoutRewind{true, true, false, true, true};
    const std::string longName = "abcdefghijklmnopqrstuvwxyz012345.rgb";  // 36 characters
    return {
        {"ScreenAndVideoReserveTwo", all, firstBank, {{0, "Feedback"}, {2, "m.avi"}, {3, "a.rgb"}}, {1, 4}},
        {"NoReservationsWithoutScreenOrVideo", SourceSet{}, firstBank, {{0, "m.avi"}, {1, "a.rgb"}}, {2}},
        {"ScreenReservesSlotZero", screenOnly, firstBank, {{0, "Feedback"}, {1, "m.avi"}, {2, "a.rgb"}}, {3}},
        {"VideoReservesOneSlotThatStaysEmpty", videoOnly, firstBank, {{1, "m.avi"}, {2, "a.rgb"}}, {0, 3}},
        {"WithoutMoviesAnImageReplacesTheFeedback", noMovies, firstBank, {{0, "a.rgb"}}, {1}},
        {"MovieSourceWithoutRewindIsNotUsed", movieWithoutRewind, firstBank, {{0, "a.rgb"}}, {1}},
        {"MoviesFirstThenImages",
         SourceSet{},
         joined(numbered("subbank01/movs/", "m", 3, ".avi"), numbered("subbank01/imgs/", "i", 6, ".rgb")),
         {{8, "m0.avi"}, {9, "m1.avi"}, {10, "m2.avi"}, {11, "i0.rgb"}, {15, "i4.rgb"}},
         {16}},
        {"ARejectedFileLeavesNoGap",
         SourceSet{},
         {"subbank01/imgs/a.rgb", "subbank01/imgs/bad.rgb", "subbank01/imgs/c.rgb"},
         {{8, "a.rgb"}, {9, "c.rgb"}},
         {10}},
        {"EightFilesASubBank", SourceSet{}, numbered("subbank02/imgs/", "i", 10, ".rgb"),
         {{16, "i0.rgb"}, {23, "i7.rgb"}}, {24}},
        {"EightMoviesLeaveNoRoomForImages",
         SourceSet{},
         joined(numbered("subbank01/movs/", "m", 8, ".avi"), {"subbank01/imgs/a.rgb"}),
         {{8, "m0.avi"}, {15, "m7.avi"}},
         {16}},
        {"OverlongNameSkipped", SourceSet{}, {"subbank01/imgs/" + longName, "subbank01/imgs/z.rgb"},
         {{8, "z.rgb"}}, {9}},
        {"LastSubBank", SourceSet{}, {"subbank15/imgs/a.rgb"}, {{120, "a.rgb"}}, {121, 0}},
    };
}

INSTANTIATE_TEST_SUITE_P(Rules, TextureBankScan, testing::ValuesIn(slotCases()),
                         [](const testing::TestParamInfo<SlotCase> &param) { return param.param.title; });

// The two "bad" files are refused by the fake source's open, which the expected text shows as
// errors. The console callback receives only the image lines, not the movie lines.
TEST(TextureBankScan, ReportsEachFile)
{
    BankFixture fixture(SourceSet{},
                        {"subbank00/movs/bad.avi", "subbank00/movs/m.avi", "subbank00/imgs/a.rgb",
                         "subbank00/imgs/bad.rgb"});
    const std::string imgs = fixture.folder.path("texture_bank000/subbank00/imgs/");
    const std::string expected = "callback::Reading  Movie file ...bad.avi 7Error Reading movie file\n"
                                 "callback::Reading  Movie file ...m.avi 5numMovies 0 imgs\n"
                                 "callback::Reading RGB Movie file ...a.rgb 5"
                                 "callback::Reading RGB Movie file ...bad.rgb 7Error Reading image file " +
                                 imgs + "bad.rgb\nImageList 1 imgs\n"
                                        "numMovies 1 imgs\nImageList 1 imgs\n";
    EXPECT_NE(fixture.out.find(expected), std::string::npos) << fixture.out;
    EXPECT_EQ(fixture.console,
              (std::vector<std::string>{"Reading RGB Movie file ..." + imgs + "a.rgb",
                                        "Reading RGB Movie file ..." + imgs + "bad.rgb"}));
}

// With no files, the first "numMovies" in the output must begin that repeated three-line pattern.
TEST(TextureBankScan, BeforeAnySlotIsFilledTheLastSlotReadsOne)
{
    BankFixture fixture(SourceSet{}, {});
    EXPECT_EQ(fixture.out.find("numMovies 1 imgs\nImageList 1 imgs\nnumMovies 1 imgs\n"),
              fixture.out.find("numMovies"));
    EXPECT_FALSE(fixture.bank.slot(0).valid());
}

// Each position is a separate copy, so each log must show exactly one initialize call, made with
// argument 0.
TEST(PixelSources, LoadsTheFourPositionsAndInitializesEachOnceWithZero)
{
    FixtureFolder folder;
    addSources(folder, SourceSet{true, true, true, true});
    PixelSources sources;
    testing::internal::CaptureStdout();
    sources.load(folder.root());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string lib = folder.path("morulib/");
    EXPECT_EQ(out, "Load Pixel Grabber Library " + lib + "imagefeed.so\nimgfeed successfully loaded\n" +
                       "Load Pixel Grabber Library " + lib + "moviefeed.so\nmovfeed successfully loaded\n" +
                       "Load Pixel Grabber Library " + lib + "videofeed.so\nvidfeed successfully loaded\n" +
                       "Load Pixel Grabber Library " + lib + "screenfeed.so\nscrfeed successfully loaded\n");
    for (const char *name : {"imagefeed.so", "moviefeed.so", "videofeed.so", "screenfeed.so"}) {
        const FakeSourceLog &log = sourceLog(lib + name);
        EXPECT_EQ(log.initializeCalls, 1) << name;
        EXPECT_EQ(log.initializeArgument, 0) << name;
    }
    EXPECT_NE(sources.imageFeed(), nullptr);
    EXPECT_NE(sources.movieFeed(), nullptr);
    EXPECT_TRUE(sources.hasVideoFeed());
    EXPECT_TRUE(sources.hasScreenFeed());
}

// Only the build without Rewind is laid out, as moviefeed.so. A null result from dlopen with
// RTLD_NOLOAD shows that the refused library was unloaded again.
TEST(PixelSources, ALibraryMissingOneExportLeavesItsPositionEmpty)
{
    FixtureFolder folder;
    addSources(folder, SourceSet{false, true, false, false, true});
    PixelSources sources;
    testing::internal::CaptureStdout();
    sources.load(folder.root());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string movie = folder.path("morulib/moviefeed.so");
    EXPECT_NE(out.find("Load Pixel Grabber Library " + movie + "\nLoad Pixel Grabber Library "), std::string::npos)
        << out;
    EXPECT_EQ(out.find("successfully"), std::string::npos) << out;
    EXPECT_EQ(sources.movieFeed(), nullptr);
    EXPECT_EQ(sources.imageFeed(), nullptr);
    void *still = dlopen(movie.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the refused library stays loaded";
    if (still) dlclose(still);
}

// Movie slot 1 (slot 0 is the feedback) and still slot 2.
class MovieUpkeep : public testing::Test {
protected:
    // fixture_ is declared before log_, so the scan has run and the library is loaded before its
    // log is bound.
    MovieUpkeep()
        : fixture_(SourceSet{true, true, false, true}, {"subbank00/movs/m.avi", "subbank00/imgs/a.rgb"}),
          log_(sourceLog(fixture_.folder.path("morulib/moviefeed.so")))
    {
    }

    // The fake movie paints its green channel with the number of UpdateFrame calls, so this reads
    // back how far slot 1 has advanced.
    uint8_t movieGreen()
    {
        const TextureSlot &slot = fixture_.bank.slot(1);
        return morux_test::texelAt(morux_test::readTexture(slot.texture(), 4, 4), 4, 0, 0)[1];
    }

    BankFixture fixture_;
    const FakeSourceLog &log_;
};

// Opening the movie plays it once, refreshAll does not advance it, and priming advances it once at
// frame time 0 and leaves the slot clean.
TEST_F(MovieUpkeep, PrimingAdvancesEveryMovieButSlotZeroOnce)
{
    ASSERT_TRUE(fixture_.bank.slot(1).holdsMovie());
    EXPECT_EQ(log_.playCalls, 1);
    fixture_.bank.refreshAll();
    EXPECT_EQ(log_.updateCalls, 0);
    fixture_.bank.primeMovies(fixture_.sources.movieFeed());
    EXPECT_EQ(log_.updateCalls, 1);
    EXPECT_EQ(log_.lastFrameTime, 0.0f);
    EXPECT_EQ(movieGreen(), 1);
    EXPECT_FALSE(fixture_.bank.slot(1).dirty());
}

// An unmarked movie is not advanced. After both slots are marked, only the movie advances and is
// cleaned, while the still slot keeps its mark.
TEST_F(MovieUpkeep, OnlyMarkedMoviesAdvanceWithTheFrameTime)
{
    fixture_.bank.primeMovies(fixture_.sources.movieFeed());
    fixture_.bank.updateDynamic(fixture_.sources.movieFeed(), 0.04f);
    EXPECT_EQ(log_.updateCalls, 1);

    fixture_.bank.slot(1).markDirty();
    fixture_.bank.slot(2).markDirty();
    fixture_.bank.updateDynamic(fixture_.sources.movieFeed(), 0.04f);
    EXPECT_EQ(log_.updateCalls, 2);
    EXPECT_FLOAT_EQ(log_.lastFrameTime, 0.04f);
    EXPECT_FLOAT_EQ(fixture_.bank.frame(1).frameTime, 0.04f);
    EXPECT_EQ(movieGreen(), 2);
    EXPECT_FALSE(fixture_.bank.slot(1).dirty());
    // A still picture is never uploaded again, marked or not.
    EXPECT_FALSE(fixture_.bank.slot(2).needsUpdate());
    EXPECT_TRUE(fixture_.bank.slot(2).dirty());
}

// With no screen feed there is no feedback slot, so the movie lands in slot 0, which priming
// skips.
TEST(MovieUpkeepSlotZero, AMovieInSlotZeroIsNotPrimed)
{
    BankFixture fixture(SourceSet{}, {"subbank00/movs/m.avi"});
    const FakeSourceLog &log = sourceLog(fixture.folder.path("morulib/moviefeed.so"));
    ASSERT_TRUE(fixture.bank.slot(0).holdsMovie());
    fixture.bank.primeMovies(fixture.sources.movieFeed());
    EXPECT_EQ(log.updateCalls, 0);
}

// A still picture smaller than its texture is uploaded into the corner,
// reading no more than the picture's own pixels.
TEST(StillFrame, APictureSmallerThanItsTextureFillsTheCorner)
{
    // "odd" gives a 3 x 2 picture in a 4 x 2 texture. The fake writes the pixel index into blue,
    // so texel (x, y) must hold y * 3 + x: for (0, 1) that is 3, read from the picture's 3-pixel
    // rows rather than the texture's 4-texel rows.
    BankFixture fixture(SourceSet{}, {"subbank00/imgs/odd.rgb"});
    const TextureSlot &slot = fixture.bank.slot(0);
    ASSERT_TRUE(slot.valid());
    EXPECT_EQ(slot.textureWidth(), 4);
    EXPECT_FLOAT_EQ(slot.smax(), 0.75f);
    const auto texels = morux_test::readTexture(slot.texture(), 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(morux_test::texelAt(texels, 4, x, y)[2], y * 3 + x) << x << "," << y;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

// The bank loader without GL: pictures come back in the order asked with
// their own pixels whatever the number of threads and whichever thread is
// quicker, rejected ones as rejected, entries never taken are freed when the
// loader goes (the sanitizer build checks), a full queue refuses and counts;
// a rescan finds new, changed and removed files against what the slots hold.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bank_loader.h"
#include "fixture_folder.h"

namespace {

using morux::BankLoader;
using morux_test::FixtureFolder;

std::atomic<int> decodeCalls{0};

// A name containing "bad" is rejected; any other gets a 1 x 1 picture whose
// red byte is the number in its name. Early files take longer, so that later
// ones are done first.
int decodeNumbered(PixelFrame *frame)
{
    ++decodeCalls;
    const int number = std::atoi(frame->name + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(number < 3 ? 20 : 1));
    if (std::strstr(frame->name, "bad")) return 1;
    frame->pixels = static_cast<uint8_t *>(std::malloc(4));
    frame->pixels[0] = static_cast<uint8_t>(number);
    frame->imageWidth = frame->imageHeight = frame->textureWidth = frame->textureHeight = 1;
    frame->components = 4;
    return 0;
}

BankLoader::Entry named(const std::string &name, int index)
{
    BankLoader::Entry entry;
    std::snprintf(entry.frame.name, sizeof entry.frame.name, "%s", name.c_str());
    entry.frame.slot = -1;
    entry.nameIndex = index;
    return entry;
}

struct LoaderCase {
    const char *title;
    unsigned threads;
    std::vector<std::string> names;
    size_t taken;  // how many entries are taken before the loader goes
};

class BankLoaderCases : public testing::TestWithParam<LoaderCase> {};

TEST_P(BankLoaderCases, HandsOutEachEntrysOwnPictureInOrder)
{
    const LoaderCase &c = GetParam();
    decodeCalls = 0;
    {
        BankLoader loader(decodeNumbered, "", c.threads);
        for (size_t i = 0; i < c.names.size(); ++i) ASSERT_TRUE(loader.submit(named(c.names[i], static_cast<int>(i))));
        for (size_t i = 0; i < c.taken; ++i) {
            BankLoader::Entry entry;
            ASSERT_TRUE(loader.take(entry, true));
            EXPECT_EQ(entry.nameIndex, static_cast<int>(i));
            EXPECT_STREQ(entry.frame.name, c.names[i].c_str());
            const bool rejected = c.names[i].find("bad") != std::string::npos;
            ASSERT_EQ(entry.answer, rejected ? 1 : 0) << c.names[i];
            if (rejected) {
                EXPECT_EQ(entry.frame.pixels, nullptr);
                continue;
            }
            ASSERT_NE(entry.frame.pixels, nullptr);
            EXPECT_EQ(entry.frame.pixels[0], std::atoi(c.names[i].c_str() + 1)) << c.names[i];
            std::free(entry.frame.pixels);
        }
        EXPECT_EQ(loader.empty(), c.taken == c.names.size());
    }
    // Every taken entry was read once; at most a few beyond were read ahead.
    EXPECT_GE(decodeCalls.load(), static_cast<int>(c.taken));
    EXPECT_LE(decodeCalls.load(), static_cast<int>(c.names.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, BankLoaderCases,
    testing::Values(LoaderCase{"OneThread", 1, {"p1", "p2", "p3", "p4"}, 4},
                    LoaderCase{"TwoThreadsRejectedBetween", 2, {"p1", "p2bad", "p3", "p4bad", "p5", "p6"}, 6},
                    LoaderCase{"MoreThreadsThanEntries", 8, {"p1", "p2bad", "p7"}, 3},
                    LoaderCase{"EntriesLeftWhenTheLoaderGoes", 2, {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}, 2},
                    LoaderCase{"NothingTaken", 2, {"p1", "p2", "p3"}, 0},
                    LoaderCase{"NoThreadsReadsOnTake", 0, {"p1", "p2bad", "p3"}, 3}),
    [](const testing::TestParamInfo<LoaderCase> &param) { return param.param.title; });

TEST(BankLoader, WithoutWaitingTakesOnlyWhatIsDoneAndReadsAheadOnlyAFew)
{
    decodeCalls = 0;
    BankLoader loader(decodeNumbered, "", 1);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(loader.submit(named("p" + std::to_string(i + 3), i)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // One thread reads at most three ahead of what was taken (one being read, two waiting).
    EXPECT_LE(decodeCalls.load(), 3);
    int taken = 0;
    BankLoader::Entry entry;
    for (int tries = 0; tries < 2000 && taken < 40; ++tries) {
        if (loader.take(entry, false)) {
            EXPECT_EQ(entry.nameIndex, taken++);
            std::free(entry.frame.pixels);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(taken, 40);
    EXPECT_FALSE(loader.take(entry, false));
}

TEST(BankLoader, AFullQueueRefusesAndCounts)
{
    BankLoader loader(decodeNumbered, "", 0);
    for (size_t i = 0; i < BankLoader::kRoom; ++i) ASSERT_TRUE(loader.submit(named("p9", 0)));
    EXPECT_FALSE(loader.submit(named("p9", 0)));
    EXPECT_FALSE(loader.requestRescan());
    EXPECT_EQ(loader.takeRefused(), 2u);
    EXPECT_EQ(loader.takeRefused(), 0u);
}

TEST(BankLoader, ThreadsAsAskedUpToEight)
{
    for (unsigned asked : {0u, 1u, 2u, 8u}) EXPECT_EQ(BankLoader::threadsFor(asked), asked);
    EXPECT_EQ(BankLoader::threadsFor(64), 8u);
}

// Rescans of sub-bank 00, whose slot 1 holds a movie and slots 0, 2 and 3
// the pictures a.rgb, b.rgb and c.rgb; the files' times are set, so that a
// change is seen whatever the file system's time resolution.
class Rescan : public testing::Test {
protected:
    void write(const std::string &name, long seconds, const std::string &kind = "imgs")
    {
        const std::string relative = "texture_bank000/subbank00/" + kind + "/" + name;
        folder_.addFile(relative);
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder_.path(relative).c_str(), times, 0), 0);
    }
    std::string path(const std::string &name, const std::string &kind = "imgs") const
    {
        return folder_.path("texture_bank000/subbank00/" + kind + "/" + name);
    }
    static int64_t ns(long seconds) { return static_cast<int64_t>(seconds) * 1000000000; }

    // Every entry of one rescan, the marker last.
    std::vector<BankLoader::Entry> rescan(BankLoader &loader)
    {
        std::vector<BankLoader::Entry> entries;
        EXPECT_TRUE(loader.requestRescan());
        BankLoader::Entry entry;
        while (loader.take(entry, true)) {
            if (entry.work == BankLoader::Work::Rescan) continue;
            std::free(entry.frame.pixels);
            entries.push_back(entry);
        }
        return entries;
    }

    FixtureFolder folder_;
};

TEST_F(Rescan, FindsNewChangedAndRemovedFiles)
{
    for (unsigned threads : {0u, 2u}) {
        SCOPED_TRACE(threads);
        write("a.rgb", 1000);
        write("b.rgb", 1000);
        write("c.rgb", 1000);
        BankLoader loader(nullptr, folder_.root(), threads);
        loader.setHolds(0, BankLoader::Holds::Still, path("a.rgb").c_str(), ns(1000));
        loader.setHolds(1, BankLoader::Holds::Other, "movie.mp4", 0);
        loader.setHolds(2, BankLoader::Holds::Still, path("b.rgb").c_str(), ns(1000));
        loader.setHolds(3, BankLoader::Holds::Still, path("c.rgb").c_str(), ns(1000));
        EXPECT_TRUE(rescan(loader).empty()) << "nothing changed";

        write("b.rgb", 2000);
        std::filesystem::remove(path("c.rgb"));
        write("e.rgb", 1000);
        write("f.rgb", 1000);
        const std::vector<BankLoader::Entry> found = rescan(loader);
        struct Expected {
            BankLoader::Work work;
            int slot;
            const char *file;
            bool replaces;
        };
        // Slots first (in slot order), then new files into the free slots.
        const std::vector<Expected> expected = {{BankLoader::Work::Decode, 2, "b.rgb", true},
                                                {BankLoader::Work::Remove, 3, "c.rgb", false},
                                                {BankLoader::Work::Decode, 3, "e.rgb", false},
                                                {BankLoader::Work::Decode, 4, "f.rgb", false}};
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].work, expected[i].work) << i;
            EXPECT_EQ(found[i].frame.slot, expected[i].slot) << i;
            EXPECT_EQ(found[i].frame.path, path(expected[i].file)) << i;
            EXPECT_EQ(found[i].replaces, expected[i].replaces) << i;
            if (found[i].work == BankLoader::Work::Decode) {
                EXPECT_EQ(found[i].answer, BankLoader::kNotRead);
            }
        }
        EXPECT_EQ(found[0].mtime, ns(2000));
        // What the rescan queued counts as held: a second one finds nothing.
        EXPECT_TRUE(rescan(loader).empty());
        std::filesystem::remove(path("e.rgb"));
        std::filesystem::remove(path("f.rgb"));
    }
}

TEST_F(Rescan, ASubBankWithoutFreeSlotsTakesNoNewFile)
{
    BankLoader loader(nullptr, folder_.root(), 1);
    for (int slot = 0; slot < 8; ++slot) {
        const std::string name = "p" + std::to_string(slot) + ".rgb";
        write(name, 1000);
        loader.setHolds(slot, BankLoader::Holds::Still, path(name).c_str(), ns(1000));
    }
    write("z.rgb", 1000);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(rescan(loader).empty());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no free slot in sub-bank 0 for " + path("z.rgb")),
              std::string::npos);
}

// The movie source's reader: answers every movie (its buffer stays the
// source's, so none is handed out here) and notes the layouts it was offered.
std::atomic<int> movieLayoutsSeen{-1};
int openMovieAhead(PixelFrame *frame)
{
    movieLayoutsSeen = frame->layoutsOffered;
    frame->dynamic = 1;
    return 0;
}

TEST_F(Rescan, MoviesAreRescannedOnlyWithAMovieReaderAndBeforeTheStills)
{
    write("m1.mov", 1000, "movs");
    write("m2.mov", 1000, "movs");
    write("a.rgb", 1000);
    const auto hold = [this](BankLoader &loader, BankLoader::Holds movies) {
        loader.setHolds(0, BankLoader::Holds::Other, "", 0);
        loader.setHolds(1, movies, path("m1.mov", "movs").c_str(), ns(1000));
        loader.setHolds(2, movies, path("m2.mov", "movs").c_str(), ns(1000));
        loader.setHolds(3, BankLoader::Holds::Still, path("a.rgb").c_str(), ns(1000));
    };
    write("m2.mov", 2000, "movs");
    std::filesystem::remove(path("m1.mov", "movs"));
    write("m3.mov", 1000, "movs");
    write("b.rgb", 1000);
    {
        // Without the movie source's reader the movies are left alone.
        BankLoader loader(nullptr, folder_.root(), 1);
        hold(loader, BankLoader::Holds::Other);
        const std::vector<BankLoader::Entry> found = rescan(loader);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].frame.path, path("b.rgb"));
        EXPECT_EQ(found[0].frame.slot, 4);
        EXPECT_FALSE(found[0].movie);
    }
    BankLoader loader(nullptr, folder_.root(), 2, openMovieAhead);
    loader.offerMovieLayouts(0x0E);
    hold(loader, BankLoader::Holds::Movie);
    const std::vector<BankLoader::Entry> found = rescan(loader);
    struct Expected {
        BankLoader::Work work;
        int slot;
        std::string path;
        bool replaces, movie;
        int answer;
    };
    // The removed movie's slot goes to the new movie; the new still takes the next free one.
    const std::vector<Expected> expected = {
        {BankLoader::Work::Remove, 1, path("m1.mov", "movs"), false, true, 1},
        {BankLoader::Work::Decode, 2, path("m2.mov", "movs"), true, true, 0},
        {BankLoader::Work::Decode, 1, path("m3.mov", "movs"), false, true, 0},
        {BankLoader::Work::Decode, 4, path("b.rgb"), false, false, BankLoader::kNotRead}};
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].work, expected[i].work) << i;
        EXPECT_EQ(found[i].frame.slot, expected[i].slot) << i;
        EXPECT_EQ(found[i].frame.path, expected[i].path) << i;
        EXPECT_EQ(found[i].replaces, expected[i].replaces) << i;
        EXPECT_EQ(found[i].movie, expected[i].movie) << i;
        if (found[i].work == BankLoader::Work::Decode) {
            EXPECT_EQ(found[i].answer, expected[i].answer) << i;
        }
    }
    EXPECT_EQ(movieLayoutsSeen, 0x0E);
    EXPECT_TRUE(rescan(loader).empty());
}

}  // namespace

/*
 * Tests the set file format and the set store. Sets are formatted and read back, malformed lines
 * are reported by number, tracks naming empty slots are dropped, named texture slots are marked,
 * and the tests step between set names, check timed names and write files atomically. Each test
 * works in its own fresh folder. A forked child that rewrites the autosave in a loop is killed
 * with SIGKILL, and the file must still hold a whole set. The store tests call flush after save or
 * askLoad before they look at the folder or take a load.
 */
#include "set_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "moruMidiEvents.h"
#include "set_store.h"

namespace morux {
namespace {

std::string freshFolder(const char *name)
{
    // The process id in the name keeps runs that happen at the same time apart, and rm -rf clears
    // what an earlier run left.
    const std::string folder = ::testing::TempDir() + name + std::to_string(::getpid());
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

void writeText(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

std::string readText(const std::string &path)
{
    std::stringstream all;
    all << std::ifstream(path).rdbuf();
    return all.str();
}

// Builds control changes that cycle channel and controller: i = 17 gives channel 1, controller
// 103, value 17. The same count always gives the same list, so the kill test can rebuild a set
// from its count alone.
std::vector<int32_t> messages(int count)
{
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(moruPackMidi(0xB0 | (i % 16), 102 + i % 16, i % 128));
    return out;
}

TEST(SetFile, AFormattedSetReadsBackMessageForMessage)
{
    const std::string folder = freshFolder("set_round");
    const std::vector<int32_t> sent = messages(300);
    const std::string path = folder + "/a.txt";
    writeText(path, formatSet(sent.data(), static_cast<int>(sent.size()), "a.txt"));
    const SetFileRead read = readSetFile(path);
    ASSERT_TRUE(read.readable);
    EXPECT_EQ(read.messages, sent);
    EXPECT_TRUE(read.malformedLines.empty());
    // The end line must stand on a line of its own.
    EXPECT_NE(readText(path).find(std::string("\n") + kSetEndLine + "\n"), std::string::npos);
}

TEST(SetFile, MalformedLinesAreListedByNumberAndTheGoodOnesKept)
{
    const std::string folder = freshFolder("set_bad");
    const std::string path = folder + "/bad.txt";
    writeText(path, "# a set edited by hand\n0 b3 7 100\n0 b3 seven 100\n0 b3 10\n\n0 zz 1 2\n0 b3 8 20\n0 b3 7 300\n");
    const SetFileRead read = readSetFile(path);
    ASSERT_TRUE(read.readable);
    EXPECT_EQ(read.messages, (std::vector<int32_t>{moruPackMidi(0xB3, 7, 100), moruPackMidi(0xB3, 8, 20)}));
    EXPECT_EQ(read.malformedLines, (std::vector<int>{3, 4, 6, 8}));
}

TEST(SetFile, AMissingSetSaysWhy)
{
    const SetFileRead read = readSetFile(::testing::TempDir() + "no-such-set.txt");
    EXPECT_FALSE(read.readable);
    EXPECT_NE(read.error.find("No such file"), std::string::npos) << read.error;
}

// A track naming an empty slot loses its own messages; the engine's
// controllers on its channel and the other tracks stay.
TEST(SetFile, TracksNamingEmptySlotsAreLeftOutWhole)
{
    // Track 1 names effect 3 and texture 5, which are both filled, so it stays whole. Track 2
    // names empty effect 4, so all its messages go, the note-on 0x92 included. On track 15 the
    // message naming empty texture 9 and controller 7 go, while controllers 26 and 85 stay.
    bool effects[128] = {}, textures[128] = {};
    effects[3] = textures[5] = true;
    std::vector<int32_t> set = {
        moruPackMidi(0xB1, 52, 3),  moruPackMidi(0xB1, 53, 5),  moruPackMidi(0xB1, 7, 100),  // kept
        moruPackMidi(0xB2, 52, 4),  moruPackMidi(0xB2, 7, 90),  moruPackMidi(0xB2, 102, 1),  // effect 4 empty
        moruPackMidi(0xBF, 53, 9),  moruPackMidi(0xBF, 7, 80),  moruPackMidi(0xBF, 26, 15),  // texture 9 empty
        moruPackMidi(0xBF, 85, 0),  moruPackMidi(0x92, 60, 1),
    };
    bool dropped[16];
    const int kept = dropTracksNamingEmptySlots(set.data(), static_cast<int>(set.size()), {effects, textures}, dropped);
    set.resize(static_cast<size_t>(kept));
    EXPECT_EQ(set, (std::vector<int32_t>{moruPackMidi(0xB1, 52, 3), moruPackMidi(0xB1, 53, 5),
                                         moruPackMidi(0xB1, 7, 100), moruPackMidi(0xBF, 26, 15),
                                         moruPackMidi(0xBF, 85, 0)}));
    // Only tracks 2 and 15 are flagged.
    for (int t = 0; t < 16; ++t) EXPECT_EQ(dropped[t], t == 2 || t == 15) << t;
}

// The texture slots a set needs: those its texture messages name, on any
// track, and no others (a set restored at start-up waits for exactly these).
TEST(SetFile, TheTextureSlotsASetNamesAreMarked)
{
    const std::vector<int32_t> set = {
        moruPackMidi(0xB1, 53, 5),  moruPackMidi(0xBF, 53, 127), moruPackMidi(0xB2, 52, 9),  // effect 9: no
        moruPackMidi(0xB3, 7, 40),  moruPackMidi(0x93, 53, 60),  moruPackMidi(0xB4, 53, 0),
    };
    bool slots[128];
    // Every slot starts true, so the call must also clear the slots the set does not name.
    std::fill(slots, slots + 128, true);
    markTextureSlotsNamed(set.data(), static_cast<int>(set.size()), slots);
    // Slots 5, 127 and 0 come from controller 53 messages. Effect controller 52 and the note-on
    // 0x93 with key 53 mark nothing.
    for (int s = 0; s < 128; ++s) EXPECT_EQ(slots[s], s == 0 || s == 5 || s == 127) << s;
}

TEST(SetFile, NeighboursStepInNameOrderAndWrap)
{
    const std::vector<std::string> names = {"20260101-100000-000.txt", "20260101-110000-000.txt", "autosave.txt"};
    const struct {
        const char *current;
        int step;
        const char *expected;
    } cases[] = {
        {"", 1, "20260101-100000-000.txt"},
        {"", -1, "autosave.txt"},
        {"20260101-100000-000.txt", 1, "20260101-110000-000.txt"},
        {"20260101-100000-000.txt", -1, "autosave.txt"},
        {"autosave.txt", 1, "20260101-100000-000.txt"},
        {"20260101-103000-000.txt", 1, "20260101-110000-000.txt"},  // deleted since: the next one after it
        {"20260101-103000-000.txt", -1, "20260101-100000-000.txt"},
    };
    // A name that is no longer listed steps from where it would sort. For 10:30, that means 11:00
    // forward and 10:00 back.
    for (const auto &c : cases) EXPECT_EQ(neighbourSetName(names, c.current, c.step), c.expected) << c.current;
    EXPECT_EQ(neighbourSetName({}, "x", 1), "");
}

TEST(SetFile, TimedNamesSortInTimeOrder)
{
    // The second argument is milliseconds. Their fixed width, 005 against 040, makes a plain
    // string comparison follow time.
    const std::string a = timedSetName(1800000000, 5), b = timedSetName(1800000000, 40), c = timedSetName(1800000001, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(a.size(), std::string("20270115-083000-005.txt").size()) << a;
}

TEST(SetFile, AnAtomicWriteReplacesTheFileAndLeavesNoTemporary)
{
    const std::string folder = freshFolder("set_atomic");
    const std::string path = folder + "/autosave.txt";
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "old\n", error)) << error;
    ASSERT_TRUE(writeFileAtomically(path, "new\n", error)) << error;
    EXPECT_EQ(readText(path), "new\n");
    // After two writes the listing has only the final name.
    EXPECT_EQ(listSetNames(folder), std::vector<std::string>{"autosave.txt"});
    EXPECT_FALSE(writeFileAtomically(folder + "/no-such-folder/x.txt", "x", error));
    // The error names the path that failed.
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

// A child process writes the autosave in a loop, each time a different set
// (the count of messages is in its title), and is killed with SIGKILL at
// varying moments: every time, the file is a whole set.
TEST(SetFile, KillNineDuringAnAutosaveLeavesAWholeSet)
{
    const std::string folder = freshFolder("set_kill");
    const std::string path = folder + "/autosave.txt";
    std::string error;
    // Seeded before the first fork, so the file holds a whole set even if a child dies before its
    // first write ends.
    ASSERT_TRUE(writeFileAtomically(path, formatSet(messages(1).data(), 1, "1"), error)) << error;
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // n runs 1 to 2000 and wraps back to 1, since 2000 % 2000 + 1 is 1.
            for (int n = 1;; n = n % 2000 + 1) {
                const std::vector<int32_t> set = messages(n);
                std::string childError;
                writeFileAtomically(path, formatSet(set.data(), n, std::to_string(n).c_str()), childError);
            }
        }
        // Rounds wait 40, 77, 114 ms and on, so the kill lands at different points in a write.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 37 * round));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string text = readText(path);
        ASSERT_FALSE(text.empty()) << "round " << round;
        const SetFileRead read = readSetFile(path);
        ASSERT_TRUE(read.readable);
        EXPECT_TRUE(read.malformedLines.empty()) << "round " << round;
        // The count is the title after the prefix; stoi stops at the end of the line.
        const int n = std::stoi(text.substr(std::string("# morux set: ").size()));
        EXPECT_EQ(read.messages, messages(n)) << "round " << round;
        // A file cut short would lack this closing line.
        EXPECT_EQ(text.substr(text.size() - std::string(kSetEndLine).size() - 1), std::string(kSetEndLine) + "\n");
    }
}

TEST(SetStore, SavesLoadsTheNextAndPreviousAndFlushes)
{
    const std::string folder = freshFolder("set_store");
    SetStore store(folder + "/sets");
    const std::vector<int32_t> first = messages(20), second = messages(30);
    store.save(SetStore::SaveKind::Timed, first.data(), 20);
    store.flush();
    // Two timed saves in the same millisecond would get the same name.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // distinct millisecond names
    store.save(SetStore::SaveKind::Timed, second.data(), 30);
    store.save(SetStore::SaveKind::Autosave, first.data(), 20);
    store.flush();
    const std::vector<std::string> names = listSetNames(folder + "/sets");
    ASSERT_EQ(names.size(), 3u);
    // Timed names start with digits, so they sort before autosave.txt.
    EXPECT_EQ(names[2], "autosave.txt");
    EXPECT_EQ(readSetFile(store.autosavePath()).messages, first);

    std::vector<int32_t> loaded(SetStore::kCapacity);
    char path[SetStore::kNameBytes];
    // takeLoaded gives -1 until the load is ready, so it is polled up to 200 times. A count still
    // negative becomes an empty result.
    const auto takeNext = [&](int step) {
        store.askLoad(step);
        store.flush();
        int count = -1;
        for (int i = 0; i < 200 && count < 0; ++i) count = store.takeLoaded(loaded.data(), path);
        return std::vector<int32_t>(loaded.begin(), loaded.begin() + std::max(count, 0));
    };
    // After saving the second, the next is the autosave, then the first again.
    EXPECT_EQ(takeNext(1), first);
    EXPECT_NE(std::string(path).find("autosave.txt"), std::string::npos);
    EXPECT_EQ(takeNext(1), first);
    EXPECT_EQ(takeNext(1), second);
    EXPECT_EQ(takeNext(-1), first);
    // A load is handed out only once; a second take gets -1.
    EXPECT_EQ(store.takeLoaded(loaded.data(), path), -1);  // handed out once
}

// A sets folder that cannot be made (a file stands in its way): the save
// fails with a line and the store goes on.
TEST(SetStore, ASaveThatCannotBeWrittenIsReportedAndTheStoreGoesOn)
{
    const std::string folder = freshFolder("set_blocked");
    // A plain file named sets stands where the folder should be.
    writeText(folder + "/sets", "a file, not a folder\n");
    SetStore store(folder + "/sets");
    const std::vector<int32_t> set = messages(5);
    ::testing::internal::CaptureStderr();
    store.save(SetStore::SaveKind::Autosave, set.data(), 5);
    store.flush();
    store.save(SetStore::SaveKind::Timed, set.data(), 5);
    store.flush();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The message names the .tmp path, since the write goes to a temporary file beside the target.
    EXPECT_NE(said.find("morux: set not saved: " + folder + "/sets/autosave.txt.tmp: Not a directory"),
              std::string::npos)
        << said;
    // The blocking file is left as it was.
    EXPECT_EQ(readText(folder + "/sets"), "a file, not a folder\n");
}

}  // namespace
}  // namespace morux

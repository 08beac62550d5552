// The staged morulib/midiport.so through its exports, as morux uses it. On a
// machine without a MIDI system (no /dev/snd/seq, as on CI) the open calls
// answer non-zero, and script and record still work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dynamic_library.h"
#include "moruMidiEvents.h"
#include "temp_files.h"

namespace morux {
namespace {

// Holds the loaded library and one function pointer per export. Every pointer starts null, so a
// failed open or bind leaves it null and SetUp reports it before anything is called.
struct Midiport {
    DynamicLibrary library;
    MoruMidiOpenIn openIn = nullptr;
    MoruMidiOpenOut openOut = nullptr;
    MoruMidiFrameIn frameIn = nullptr;
    MoruMidiFrameOut frameOut = nullptr;
    MoruMidiCloseIn closeIn = nullptr;
    MoruMidiCloseOut closeOut = nullptr;

    Midiport()
    {
        // MORUX_STAGE must expand to a string literal, because it is joined to the path at compile
        // time. If the open fails, every pointer stays null.
        if (!library.open(MORUX_STAGE "/morulib/midiport.so")) return;
        // Loaded for the whole run, as morux keeps it: unloading it between
        // tests leaves what its libraries allocated at load time reachable
        // from no mapped memory, which the leak checker reports.
        library.keep();
        // The symbol names are the exported C names; each is bound into the pointer of the
        // matching function type.
        library.bind("OpenMidiIn", openIn);
        library.bind("OpenMidiOut", openOut);
        library.bind("FrameMidiIn", frameIn);
        library.bind("FrameMidiOut", frameOut);
        library.bind("CloseMidiIn", closeIn);
        library.bind("CloseMidiOut", closeOut);
    }
};

// An event list with MORU_MAX_EVENTS slots. items owns the storage and raw points into it, so
// items must be declared first to be built first. A List must not be copied, since the copy's raw
// would still point at the original's storage.
struct List {
    // Filled with zeros at construction; raw starts with count 0.
    std::vector<int32_t> items = std::vector<int32_t>(MORU_MAX_EVENTS);
    MidiEventList raw{0, items.data()};
};

// Read-and-write access to the ALSA sequencer device is taken as the sign of a MIDI system. The
// tests that expect its absence skip when it is present.
bool midiSystemHere() { return access("/dev/snd/seq", R_OK | W_OK) == 0; }

class MidiportTest : public ::testing::Test {
protected:
    // Clears both variables first, so that neither the calling environment nor an earlier test
    // turns on script playback or recording.
    void SetUp() override
    {
        unsetenv("MORUX_MIDI_SCRIPT");
        unsetenv("MORUX_MIDI_RECORD");
        ASSERT_TRUE(port.library.isOpen()) << port.library.error();
        // ASSERT ends the test here, so no null export is ever called.
        ASSERT_TRUE(port.openIn && port.openOut && port.frameIn && port.frameOut && port.closeIn && port.closeOut);
    }
    // Both closes run after every test, including tests that never opened, because the library
    // stays loaded for the whole run and an open's state would otherwise carry into the next test.
    void TearDown() override
    {
        port.closeIn(nullptr);
        port.closeOut(nullptr);
        unsetenv("MORUX_MIDI_SCRIPT");
        unsetenv("MORUX_MIDI_RECORD");
    }
    Midiport port;
    List list;
};

// The expected text names a missing /dev/snd/seq, so the test only holds where that device is
// absent.
TEST_F(MidiportTest, WithoutAMidiSystemTheOpenCallsSaySoInOneLineAndTheFrameCallsWork)
{
    if (midiSystemHere()) GTEST_SKIP() << "this machine has a MIDI system";
    ::testing::internal::CaptureStderr();
    const int in = port.openIn(&list.raw);
    const int out = port.openOut(&list.raw);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(in, 0);
    EXPECT_NE(out, 0);
    EXPECT_EQ(said,
              "midiport: no MIDI system (/dev/snd/seq: No such file or directory), live MIDI input off\n"
              "midiport: no MIDI system (/dev/snd/seq: No such file or directory), live MIDI output off\n");
    // A count of 7 stands for leftovers from an earlier frame; frameIn must reset it to 0 when
    // nothing is due.
    list.raw.count = 7;
    EXPECT_EQ(port.frameIn(&list.raw), 0);
    EXPECT_EQ(list.raw.count, 0);
    // With no output system, frameOut still answers 0 and leaves the list's count and contents as
    // they were.
    list.items[0] = moruPackMidi(0xB0, 7, 1);
    list.raw.count = 1;
    EXPECT_EQ(port.frameOut(&list.raw), 0);
    EXPECT_EQ(list.raw.count, 1);
    EXPECT_EQ(list.items[0], moruPackMidi(0xB0, 7, 1));
}

TEST_F(MidiportTest, MidiApiChoosesTheSystemAndSaysInOneLineWhenItIsMissing)
{
    if (midiSystemHere()) GTEST_SKIP() << "this machine has a MIDI system";
    // A JACK server of a name nobody uses: none answers.
    setenv("JACK_DEFAULT_SERVER", ("morux-none-" + std::to_string(getpid())).c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    struct Case {
        const char *api;
        std::string said;
    };
    // The notice shared by the alsa and auto cases, which both end at the missing sequencer.
    const std::string noSequencer = "midiport: no MIDI system (/dev/snd/seq: No such file or directory), live MIDI input off\n";
    // An unknown value such as coreaudio is named in a first notice and then handled as auto. auto
    // then falls back to the sequencer and reports it missing, so that case expects two lines.
    const Case cases[] = {
        {"alsa", noSequencer},
        {"auto", noSequencer},
        {"jack", "midiport: no JACK server answers, live MIDI input off\n"},
        {"coreaudio", "midiport: MORUX_MIDI_API=coreaudio is not alsa, jack or auto; auto is used\n" + noSequencer},
    };
    for (const Case &each : cases) {
        setenv("MORUX_MIDI_API", each.api, 1);
        ::testing::internal::CaptureStderr();
        EXPECT_NE(port.openIn(&list.raw), 0) << each.api;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), each.said) << each.api;
        // Closing between cases lets the next open choose its system afresh.
        port.closeIn(nullptr);
    }
    unsetenv("MORUX_MIDI_API");
    unsetenv("JACK_DEFAULT_SERVER");
}

// This test does not skip on either kind of machine, so the unreadable map must make openIn fail
// whether or not a MIDI system is present.
TEST_F(MidiportTest, AMapIsReadAtOpenAndAnUnreadableOneMakesOpenAnswerNonZero)
{
    setenv("MORUX_MIDI_MAP", "/nonexistent-folder/rig.map", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(port.openIn(&list.raw), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Searched with find, because a no-system notice may share the capture.
    EXPECT_NE(said.find("midiport: cannot read MIDI map /nonexistent-folder/rig.map: No such file or directory\n"),
              std::string::npos)
        << said;
    unsetenv("MORUX_MIDI_MAP");
}

TEST_F(MidiportTest, PlaysTheScriptAtItsTimesAndReportsMalformedLines)
{
    // The script's fourth line uses a comma and is rejected, leaving three messages. The two at
    // time 0 come out at the first frame in file order; the one at 0.3 s comes out only after the
    // sleep.
    const std::string script = tempFile("script_times.txt",
                                        "# two now, one later\n"
                                        "0 b0 52 3\n"
                                        "0.3 b2 7 90\n"
                                        "0,1 b0 7 1\n"
                                        "0 b0 53 1\n");
    setenv("MORUX_MIDI_SCRIPT", script.c_str(), 1);
    ::testing::internal::CaptureStderr();
    port.openIn(&list.raw);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Notices give the script path and the rejected line's number as path:number.
    EXPECT_NE(said.find("midiport: " + script + ":4: malformed MIDI script line skipped\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("midiport: MIDI script " + script + ": 3 messages\n"), std::string::npos) << said;

    port.frameIn(&list.raw);
    ASSERT_EQ(list.raw.count, 2);
    EXPECT_EQ(list.items[0], moruPackMidi(0xB0, 52, 3));
    EXPECT_EQ(list.items[1], moruPackMidi(0xB0, 53, 1));
    // A second frame straight after finds nothing due: the first two were already handed out and
    // the 0.3 s message still waits.
    port.frameIn(&list.raw);
    EXPECT_EQ(list.raw.count, 0);
    // 350 ms passes the 0.3 s mark with 50 ms to spare for scheduling delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    port.frameIn(&list.raw);
    ASSERT_EQ(list.raw.count, 1);
    EXPECT_EQ(list.items[0], moruPackMidi(0xB2, 7, 90));
}

TEST_F(MidiportTest, ScriptAndRecordTimeStartAtTheFirstFrameNotAtTheOpen)
{
    // A slow start-up between the opens and the first frame: the script's
    // step at 0.5 s is not yet due at the first frame, and the record's
    // first frame is at time 0.
    const std::string script = tempFile("script_origin.txt", "0 b0 7 0\n0.5 b0 7 64\n");
    // No output is expected in stderr checks here, so the capture below only silences the open
    // notices.
    const std::string record = ::testing::TempDir() + "record_origin.txt";
    setenv("MORUX_MIDI_SCRIPT", script.c_str(), 1);
    setenv("MORUX_MIDI_RECORD", record.c_str(), 1);
    ::testing::internal::CaptureStderr();
    port.openIn(&list.raw);
    port.openOut(&list.raw);
    ::testing::internal::GetCapturedStderr();
    // 600 ms passes the 0.5 s step. That step would be due if time counted from openIn, so seeing
    // only one message at the first frame shows the clock starts at that frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    port.frameIn(&list.raw);
    ASSERT_EQ(list.raw.count, 1);
    EXPECT_EQ(list.items[0], moruPackMidi(0xB0, 7, 0));
    port.frameOut(&list.raw);
    port.closeOut(nullptr);
    // The header line is skipped. The second line is the first recorded message, and its time must
    // be 0.000 even though 600 ms passed after openOut.
    std::istringstream lines(readFile(record));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line.substr(0, line.find(' ')), "0.000") << line;
}

TEST_F(MidiportTest, HandsOutAtMost1024PerFrameAndTheRestInTheNextFrames)
{
    std::string text;
    // 1500 messages, all at time 0. Message i has status 0x90 plus i mod 10 and data1 i mod 128,
    // so any item can be traced to its index.
    for (int i = 0; i < 1500; ++i) text += "0 9" + std::to_string(i % 10) + " " + std::to_string(i % 128) + " 1\n";
    const std::string script = tempFile("script_flood.txt", text);
    setenv("MORUX_MIDI_SCRIPT", script.c_str(), 1);
    ::testing::internal::CaptureStderr();
    port.openIn(&list.raw);
    ::testing::internal::GetCapturedStderr();
    port.frameIn(&list.raw);
    // The first frame stops at MORU_MAX_EVENTS (1024). Its last item is message 1023: status 0x93
    // with 1023 mod 128 = 127.
    ASSERT_EQ(list.raw.count, MORU_MAX_EVENTS);
    EXPECT_EQ(list.items[1023], moruPackMidi(0x93, 1023 % 128, 1));
    port.frameIn(&list.raw);
    // The 476 left over (1500 minus 1024) arrive in the next frame. They start with message 1024
    // (0x94, data1 0) and end with message 1499 (0x99, data1 91).
    ASSERT_EQ(list.raw.count, 476);
    EXPECT_EQ(list.items[0], moruPackMidi(0x94, 1024 % 128, 1));
    EXPECT_EQ(list.items[475], moruPackMidi(0x99, 1499 % 128, 1));
}

TEST_F(MidiportTest, AnUnreadableScriptMakesOpenAnswerNonZero)
{
    setenv("MORUX_MIDI_SCRIPT", "/nonexistent-folder/script.txt", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_NE(port.openIn(&list.raw), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("midiport: cannot read MIDI script /nonexistent-folder/script.txt: No such file or directory\n"),
              std::string::npos);
    // After the failed open, frameIn still works and hands out nothing.
    port.frameIn(&list.raw);
    EXPECT_EQ(list.raw.count, 0);
}

TEST_F(MidiportTest, RecordsEverySentMessageInOrderWithoutChangingTheList)
{
    const std::string record = ::testing::TempDir() + "record_sent.txt";
    // Removed first, so that lines from an earlier run cannot appear in what is read back.
    std::remove(record.c_str());
    setenv("MORUX_MIDI_RECORD", record.c_str(), 1);
    ::testing::internal::CaptureStderr();
    port.openOut(&list.raw);
    ::testing::internal::GetCapturedStderr();
    list.items[0] = moruPackMidi(0xB3, 7, 100);
    list.items[1] = moruPackMidi(0x93, 60, 127);
    list.raw.count = 2;
    port.frameOut(&list.raw);
    // frameOut records the messages but must hand the list back unchanged in count and content.
    EXPECT_EQ(list.raw.count, 2);
    EXPECT_EQ(list.items[0], moruPackMidi(0xB3, 7, 100));
    // The 120 ms pause makes the last message's time at least 0.1 s, which is checked below.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    list.items[0] = moruPackMidi(0xC0, 5, 0);
    list.raw.count = 1;
    port.frameOut(&list.raw);
    // The record is read only after closeOut, by which point its lines must be in the file.
    port.closeOut(nullptr);

    std::istringstream lines(readFile(record));
    std::string line;
    std::getline(lines, line);
    // The first line must be the record's # header.
    EXPECT_EQ(line[0], '#');
    std::vector<std::string> fields;
    // Times must never decrease from one line to the next; starting at -1 lets the first line
    // pass.
    double previous = -1.0;
    std::vector<std::string> messages;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        double seconds = 0;
        std::string status, data1, data2;
        in >> seconds >> status >> data1 >> data2;
        EXPECT_GE(seconds, previous);
        previous = seconds;
        messages.push_back(status + " " + data1 + " " + data2);
    }
    // Statuses come back in lower-case hex, and all three messages from both frames appear in
    // sending order.
    EXPECT_EQ(messages, (std::vector<std::string>{"b3 7 100", "93 60 127", "c0 5 0"}));
    EXPECT_GE(previous, 0.1);
    EXPECT_LT(previous, 5.0);
}

}  // namespace
}  // namespace morux

// MIDI learn and the way live messages reach the frame: arming through the
// routed frame, binding the next live message, the map file appended, the
// clock's controllers joining, translations that overflow a frame waiting.
#include "live_controls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input_queue.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "temp_files.h"

namespace morux {
namespace {

// Arming and cancelling MIDI learn are only heard on this channel.
constexpr int kSystem = MORU_SYSTEM_CHANNEL;

// Channels are 0-based here, while rules print them 1-based, so cc(0, 21, v) is "cc 21 ch 1".
int32_t cc(int channel, int controller, int value) { return moruPackMidi(0xB0 | channel, controller, value); }
int32_t noteOn(int channel, int note, int velocity) { return moruPackMidi(0x90 | channel, note, velocity); }
// What the library sends when it has bound a message: the arming ends.
const int32_t kLearnDone = cc(kSystem, MORU_CC_LEARN_TARGET, MORU_LEARN_CANCEL);

// Runs one frame as the engine would. The live messages are pushed into the queue, take writes up
// to room messages for the given time, and the result is passed to routed. The library's learn
// messages in the output thus reach MidiLearn the way they would after routing.
std::vector<int32_t> frame(LiveControls &controls, InputQueue &queue, const std::vector<int32_t> &live,
                           int room = MORU_MAX_EVENTS, double seconds = 0.0)
{
    for (int32_t message : live) queue.push(message);
    std::vector<int32_t> out(static_cast<size_t>(room));
    // Shrinks the vector to the count that take reports.
    out.resize(static_cast<size_t>(controls.take(queue, seconds, out.data(), room)));
    controls.routed(out.data(), static_cast<int>(out.size()));
    return out;
}

// Arms learning the way a surface does: the target and the controller arrive as system-channel
// controllers in a routed frame, without passing through the queue.
void arm(LiveControls &controls, int target, int controller)
{
    const int32_t surface[] = {cc(kSystem, MORU_CC_LEARN_TARGET, target),
                               cc(kSystem, MORU_CC_LEARN_CONTROLLER, controller)};
    controls.routed(surface, 2);
}

TEST(MidiLearn, BindsTheNextLearnableMessageToTheArmedTarget)
{
    struct Case {
        int target, controller;
        int32_t message;
        const char *rule;  // nullptr: not bound
    };
    // Target 3 prints as ch 4. MORU_LEARN_SELECTED_TRACK with a parameter controller gives "param
    // 5 selected" (MORU_CC_PARAM_FIRST + 4), but with the volume controller it binds to ch 1. A
    // note-on with velocity 0 counts as a release, and releases, pitch bend and note-off are not
    // learnable.
    const Case cases[] = {
        {3, MORU_CC_VOLUME, cc(0, 21, 64), "cc 21 ch 1 -> cc 7 ch 4"},
        {0, MORU_CC_SIDE, noteOn(9, 36, 100), "note 36 ch 10 -> cc 10 ch 1"},
        {MORU_LEARN_SELECTED_TRACK, MORU_CC_PARAM_FIRST + 4, cc(2, 1, 0), "cc 1 ch 3 -> param 5 selected"},
        {MORU_LEARN_SELECTED_TRACK, MORU_CC_VOLUME, cc(2, 1, 0), "cc 1 ch 3 -> cc 7 ch 1"},
        {3, MORU_CC_VOLUME, noteOn(0, 36, 0), nullptr},              // a release
        {3, MORU_CC_VOLUME, moruPackMidi(0xE0, 0, 64), nullptr},     // pitch bend
        {3, MORU_CC_VOLUME, moruPackMidi(0x80, 36, 64), nullptr},    // note-off
    };
    for (const Case &each : cases) {
        MidiLearn learn;
        const int32_t frameMessages[] = {cc(kSystem, MORU_CC_LEARN_TARGET, each.target),
                                         cc(kSystem, MORU_CC_LEARN_CONTROLLER, each.controller)};
        learn.follow(frameMessages, 2);
        ASSERT_TRUE(learn.armed());
        MapRule rule;
        // bind succeeds only for a learnable message, and only a success disarms.
        ASSERT_EQ(learn.bind(each.message, rule), each.rule != nullptr) << std::hex << each.message;
        if (!each.rule) continue;
        EXPECT_EQ(formatMapRule(rule), each.rule);
        EXPECT_FALSE(learn.armed());
    }
}

TEST(MidiLearn, ArmsOnlyOnTheSystemChannelWithBothControllersAndCancels)
{
    MidiLearn learn;
    // The same controllers on a track channel do not arm.
    const int32_t onTrack[] = {cc(2, MORU_CC_LEARN_TARGET, 3), cc(2, MORU_CC_LEARN_CONTROLLER, 7)};
    learn.follow(onTrack, 2);
    EXPECT_FALSE(learn.armed());
    // A controller without a target leaves learning unarmed.
    const int32_t controllerAlone[] = {cc(kSystem, MORU_CC_LEARN_CONTROLLER, 7)};
    learn.follow(controllerAlone, 1);
    EXPECT_FALSE(learn.armed());
    const int32_t both[] = {cc(kSystem, MORU_CC_LEARN_TARGET, 3), cc(kSystem, MORU_CC_LEARN_CONTROLLER, 7)};
    learn.follow(both, 2);
    EXPECT_TRUE(learn.armed());
    // The cancel value on the target controller disarms and says so on stderr.
    const int32_t cancel[] = {cc(kSystem, MORU_CC_LEARN_TARGET, MORU_LEARN_CANCEL)};
    ::testing::internal::CaptureStderr();
    learn.follow(cancel, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "midiport: MIDI learn cancelled\n");
    EXPECT_FALSE(learn.armed());
    MapRule rule;
    // Once cancelled, nothing binds.
    EXPECT_FALSE(learn.bind(cc(0, 21, 1), rule));
}

TEST(LiveControls, ALearnedBindingTranslatesAtOnceAndIsAppendedToTheMapFile)
{
    const std::string path = tempFile("learn.map", "# my controller\ncc 9 ch 1 -> crossfade all\n");
    {
        LiveControls controls;
        InputQueue queue(64);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(controls.loadMap(path));
        // Arms for the volume of target 3, i.e. ch 4.
        arm(controls, 3, MORU_CC_VOLUME);
        // The first live message is bound and translated within the same frame, and the learn-done
        // message comes ahead of both translated messages.
        EXPECT_EQ(frame(controls, queue, {cc(0, 21, 90), cc(0, 21, 10)}),
                  (std::vector<int32_t>{kLearnDone, cc(3, 7, 90), cc(3, 7, 10)}));
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The map loaded with its one crossfade rule.
        EXPECT_NE(said.find("midiport: MIDI map " + path + ": 1 rules\n"), std::string::npos) << said;
        EXPECT_NE(said.find("midiport: MIDI learn: bound cc 21 ch 1 -> cc 7 ch 4 (appended to " + path + ")\n"),
                  std::string::npos)
            << said;
        // Learning again for the same control replaces the binding.
        arm(controls, 3, MORU_CC_SIDE);
        ::testing::internal::CaptureStderr();
        // The new rule for the same source replaces the old one in memory, so cc 21 now gives only
        // cc 10 and no longer cc 7.
        EXPECT_EQ(frame(controls, queue, {cc(0, 21, 5)}), (std::vector<int32_t>{kLearnDone, cc(3, 10, 5)}));
        ::testing::internal::GetCapturedStderr();
        // Learning has ended: the next message is only translated.
        EXPECT_EQ(frame(controls, queue, {cc(0, 22, 5)}), std::vector<int32_t>{cc(0, 22, 5)});
    }
    // The file keeps both learned lines in the order learned; the comment and the first rule are
    // kept as written.
    EXPECT_EQ(readFile(path), "# my controller\ncc 9 ch 1 -> crossfade all\ncc 21 ch 1 -> cc 7 ch 4\n"
                              "cc 21 ch 1 -> cc 10 ch 4\n");
    // Read again, the file means what was learned.
    LiveControls again;
    InputQueue queue(64);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(again.loadMap(path));
    ::testing::internal::GetCapturedStderr();
    // Read back, the later line for cc 21 wins, matching what was learned last.
    EXPECT_EQ(frame(again, queue, {cc(0, 21, 5)}), std::vector<int32_t>{cc(3, 10, 5)});
}

TEST(LiveControls, WithoutAMapLearnedRulesGoToAFileInTheWorkingFolder)
{
    // The stale learned file is removed first so the content check sees only this run. A mkdir
    // failure on an existing folder does not matter.
    const std::string folder = ::testing::TempDir() + "learn_cwd";
    std::remove((folder + "/" + LiveControls::kLearnedMapFile).c_str());
    mkdir(folder.c_str(), 0700);
    // The previous working folder is kept so it can be restored at the end.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    {
        LiveControls controls;
        InputQueue queue(64);
        arm(controls, 0, MORU_CC_VOLUME);
        ::testing::internal::CaptureStderr();
        // With no map loaded, the rule goes to the working folder under the relative name, and the
        // note's velocity 100 becomes the controller value.
        EXPECT_EQ(frame(controls, queue, {noteOn(1, 40, 100)}), (std::vector<int32_t>{kLearnDone, cc(0, 7, 100)}));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "midiport: MIDI learn: bound note 40 ch 2 -> cc 7 ch 1 (appended to morux-learned.map)\n");
    }
    // Read relative to the changed working folder, before it is restored.
    EXPECT_EQ(readFile(LiveControls::kLearnedMapFile), "note 40 ch 2 -> cc 7 ch 1\n");
    ASSERT_EQ(chdir(previous), 0);
}

TEST(LiveControls, ABindingThatWouldLoopIsRefusedAndTheMessagePasses)
{
    LiveControls controls;
    InputQueue queue(64);
    arm(controls, 3, MORU_CC_VOLUME);
    ::testing::internal::CaptureStderr();
    // Source and target are the same control, so binding is refused and the message passes
    // unchanged; learning still ends.
    EXPECT_EQ(frame(controls, queue, {cc(3, 7, 50)}), (std::vector<int32_t>{kLearnDone, cc(3, 7, 50)}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "midiport: MIDI learn: cc 7 ch 4 -> cc 7 ch 4 not bound, it would loop or the map is full\n");
    // No rule was added.
    EXPECT_TRUE(controls.map().empty());
}

TEST(LiveControls, BadMapsAreReportedAndRefusedOnesNotUsed)
{
    struct Case {
        const char *text;
        bool loads;
        const char *said;
    };
    // A malformed line is skipped while the rest loads, giving 2 rules. A rule whose target is its
    // own source refuses the whole file, giving 0 rules.
    const Case cases[] = {
        {"cc 1 ch 1 -> cc 7 ch 1\nbad line\ncc 2 ch 1 -> tap\n", true,
         ":2: no \"->\" between source and target; line skipped\n"},
        {"cc 7 ch 1 -> cc 7 ch 1\n", false, " refused, it loops: line 1 sends CC 7 ch 1, its own source\n"},
    };
    for (const Case &each : cases) {
        const std::string path = tempFile("bad.map", each.text);
        LiveControls controls;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(controls.loadMap(path), each.loads);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Each report starts with the map's path.
        EXPECT_NE(said.find(path + each.said), std::string::npos) << said;
        EXPECT_EQ(controls.map().size(), each.loads ? 2u : 0u);
    }
    LiveControls controls;
    ::testing::internal::CaptureStderr();
    // An unreadable map fails with the system's error text.
    EXPECT_FALSE(controls.loadMap("/nonexistent-folder/x.map"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "midiport: cannot read MIDI map /nonexistent-folder/x.map: No such file or directory\n");
}

TEST(LiveControls, TranslationsBeyondTheFrameWaitForTheNextAndTheClockJoins)
{
    const std::string path = tempFile("fader.map", "cc 9 ch 1 -> crossfade all\n");
    LiveControls controls;
    InputQueue queue(64);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(controls.loadMap(path));
    ::testing::internal::GetCapturedStderr();
    // 16 + 16 + 1 messages into frames of 10.
    std::vector<int32_t> all = frame(controls, queue, {cc(0, 9, 1), cc(0, 9, 2), cc(0, 7, 3)}, 10);
    // cc 9 ch 1 expands to cc 8 on all 16 channels, so 16 + 16 + 1 = 33 messages need frames of
    // 10, 10, 10 and 3.
    EXPECT_EQ(all.size(), 10u);
    for (int i = 0; i < 3; ++i) {
        const std::vector<int32_t> more = frame(controls, queue, {}, 10);
        all.insert(all.end(), more.begin(), more.end());
    }
    ASSERT_EQ(all.size(), 33u);
    // The expansion keeps channel order and value, and the waiting messages stay in order across
    // frames.
    EXPECT_EQ(all[0], cc(0, 8, 1));
    EXPECT_EQ(all[15], cc(15, 8, 1));
    EXPECT_EQ(all[16], cc(0, 8, 2));
    // The unmapped cc 7 follows both expansions unchanged.
    EXPECT_EQ(all[32], cc(0, 7, 3));
    // The clock's controllers come first in the frame.
    for (int i = 0; i < 30; ++i) controls.clock().receive(0xF8, 10.0 + i * 0.02);
    // At 10.6 s, just after the last tick at 10.58 s.
    const std::vector<int32_t> withClock = frame(controls, queue, {cc(0, 7, 4)}, 10, 10.6);
    // Three clock controllers plus the one live message, all within the room of 10.
    ASSERT_EQ(withClock.size(), 4u);
    EXPECT_EQ(withClock[0], cc(kSystem, MORU_CC_TEMPO_SOURCE, MORU_TEMPO_SOURCE_MIDI_CLOCK));
    EXPECT_EQ(withClock[1], cc(kSystem, MORU_CC_TEMPO_FINE_MSB, (125 * 16) >> 7));
    EXPECT_EQ(withClock[2], cc(kSystem, MORU_CC_TEMPO_FINE_LSB, (125 * 16) & 0x7F));
    EXPECT_EQ(withClock[3], cc(0, 7, 4));
}

}  // namespace
}  // namespace morux

/*
 * Checks how controller map text becomes rules and how those rules rewrite messages.
 * parseControllerMap turns text into rules, per-line problems and an optional refusal. load hands
 * the rules to a ControllerMap, whose translate turns one incoming message into zero or more
 * outgoing ones. follow feeds each routed frame back so "param K selected" targets go to the
 * selected track. The cases cover malformed lines, the round trip through formatMapRule, maps
 * whose outputs reach their own sources, rule priority, the bound on output room and the map files
 * shipped with the program.
 */
#include "controller_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {
namespace {

// Gives translate the full room of kMapMaxOutputs and keeps only as many outputs as it reports.
std::vector<int32_t> run(const ControllerMap &map, int32_t message)
{
    int32_t out[kMapMaxOutputs];
    const int count = map.translate(message, out, kMapMaxOutputs);
    return std::vector<int32_t>(out, out + count);
}

// Builds a map from text that must parse cleanly. The front() in the failure message is evaluated
// only when the check fails, that is, when problems is non-empty.
ControllerMap mapOf(const std::string &text)
{
    MapLoad load = parseControllerMap(text);
    EXPECT_TRUE(load.problems.empty()) << load.problems.front();
    EXPECT_EQ(load.refusal, "");
    ControllerMap map;
    map.load(std::move(load.rules));
    return map;
}

// Channels here are 0 to 15, while map text counts them 1 to 16: cc(0, ...) is "ch 1" in a map.
int32_t cc(int channel, int controller, int value) { return moruPackMidi(0xB0 | channel, controller, value); }
int32_t noteOn(int channel, int note, int velocity) { return moruPackMidi(0x90 | channel, note, velocity); }

struct BadLine {
    const char *line;
    const char *problem;
};

// A bad line is reported with its line number and skipped. Loading goes on: the rules around it
// still load, and no refusal follows.
TEST(ControllerMapParse, MalformedLinesAreReportedWithTheirNumberAndSkipped)
{
    const BadLine cases[] = {
        {"cc 7 ch 1 cc 7 ch 2", "no \"->\" between source and target"},
        {"pitch 7 ch 1 -> tap", "a rule starts with \"cc\" or \"note\""},
        {"cc 128 ch 1 -> tap", "controller 128 is outside 0 to 127"},
        {"cc 7 ch 17 -> tap", "channel 17 is outside 1 to 16"},
        {"cc 7 ch 0 -> tap", "channel 0 is outside 1 to 16"},
        {"cc 7 -> tap", "expected \"ch N\" or \"any\" after the source number"},
        {"note 40-36 ch 1 -> tap", "note range 40-36 runs backwards"},
        {"cc 7 any in 0-x -> tap", "expected value, found \"x\""},
        {"cc 7 any extra -> tap", "unexpected \"extra\" in the source"},
        {"cc 7 any ->", "no target after \"->\""},
        {"cc 7 any -> volume 3", "unknown target \"volume\""},
        {"cc 7 any -> cc 7", "expected \"ch\" and a channel 1 to 16"},
        {"cc 7 any -> cc 7 ch 2 = 200", "value 200 is outside 0 to 127"},
        {"cc 7 any -> param 17 selected", "parameter 17 is outside 1 to 16"},
        {"cc 7 any -> param 3", "expected \"param K selected\""},
        {"cc 7 any -> crossfade", "expected \"crossfade all\""},
        {"cc 7 any -> tap now", "unexpected \"now\" after a target"},
        {"cc 7 any -> cc 9 ch 1,", "a target is missing after the last \",\""},
        {"cc 7 any -> cc 9 ch 1,, tap", "unknown target \"\""},
    };
    for (const BadLine &bad : cases) {
        // The bad line always sits third, after a comment and a good rule, so every problem must
        // begin with "3: " and the two good rules must still load.
        const std::string text = "# a map\ncc 1 ch 1 -> cc 7 ch 1\n" + std::string(bad.line) + "\ncc 2 ch 1 -> tap\n";
        const MapLoad load = parseControllerMap(text);
        ASSERT_EQ(load.problems.size(), 1u) << bad.line;
        EXPECT_EQ(load.problems[0], std::string("3: ") + bad.problem) << bad.line;
        EXPECT_EQ(load.rules.size(), 2u) << bad.line;
        EXPECT_EQ(load.refusal, "") << bad.line;
    }
}

TEST(ControllerMapParse, EveryRuleReadsBackFromItsOwnLine)
{
    // Each line is in the exact form formatMapRule writes, so parsing a line and formatting its
    // rule gives back the same text.
    const char *lines[] = {
        "cc 21 ch 1 -> cc 7 ch 4",
        "cc 1 any in 0-63 -> cc 8 ch 1 127-0",
        "cc 9 ch 1 -> crossfade all",
        "cc 16-31 ch 2 -> param 1 selected 10-20",
        "note 36-43 ch 10 -> texture ch 1",
        "note 44-51 ch 10 -> effect ch 2 from 8",
        "note 60 ch 1 -> tap",
        "note 61 ch 1 -> restart, cc 52 ch 1 = 5",
    };
    for (const char *line : lines) {
        std::vector<MapRule> rules;
        ASSERT_EQ(parseMapLine(line, 1, rules), "") << line;
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(formatMapRule(rules[0]), line);
    }
}

// A map is refused when some rule sends a message that a rule accepts, whether the rule itself or
// an earlier one that leads back to it. Targets are expanded first: crossfade all sends CC 8 on
// every channel, so it reaches "cc 8 ch 5". param 4 selected sends CC 105, which falls inside
// 100-110.
TEST(ControllerMapParse, AMapThatFeedsItselfIsRefused)
{
    struct Case {
        const char *text;
        const char *loop;  // "" when the map is accepted
    };
    // The tap case shows tap is sent as CC 24 on the system channel, which reads as ch 16. The
    // same map with ch 15 is accepted.
    const Case cases[] = {
        {"cc 7 ch 1 -> cc 7 ch 1", "line 1 sends CC 7 ch 1, its own source"},
        {"cc 7 any -> cc 7 ch 3", "line 1 sends CC 7 ch 3, its own source"},
        {"cc 20 ch 1 -> cc 7 ch 2\ncc 7 ch 2 -> cc 20 ch 1",
         "line 2 sends CC 20 ch 1, the source of line 1, which leads back to it"},
        {"cc 8 ch 5 -> cc 9 ch 1\ncc 9 ch 1 -> crossfade all",
         "line 2 sends CC 8 any, the source of line 1, which leads back to it"},
        {"cc 100-110 ch 3 -> cc 2 ch 1\ncc 2 ch 1 -> param 4 selected",
         "line 2 sends CC 105 any, the source of line 1, which leads back to it"},
        {"cc 1 ch 1 -> cc 2 ch 1\ncc 2 ch 1 -> cc 3 ch 1\ncc 3 ch 1 -> cc 1 ch 1",
         "line 3 sends CC 1 ch 1, the source of line 1, which leads back to it"},
        {"cc 24 ch 16 -> cc 1 ch 1\ncc 1 ch 1 -> tap", 
         "line 2 sends CC 24 ch 16, the source of line 1, which leads back to it"},
        // Chains are fine: the map is applied once to what arrives.
        {"cc 0 ch 1 -> cc 7 ch 1\ncc 7 ch 1 -> cc 7 ch 8", ""},
        {"cc 9 ch 1 -> crossfade all\ncc 8 ch 5 -> tap", ""},
        {"note 36-43 ch 1 -> texture ch 1\nnote 53 ch 1 -> cc 1 ch 1", ""},
        {"cc 7 ch 1 -> cc 7 ch 2", ""},
        {"cc 24 ch 15 -> cc 1 ch 1\nnote 1 ch 1 -> tap", ""},
    };
    for (const Case &each : cases) {
        const MapLoad load = parseControllerMap(each.text);
        EXPECT_EQ(load.refusal, each.loop) << each.text;
    }
}

struct Translation {
    const char *map;
    int32_t in;
    std::vector<int32_t> out;
};

// Each case builds a one- or two-line map, translates one message and compares the full output
// list.
TEST(ControllerMapTranslate, MessagesBecomeTheirTargets)
{
    const int sys = MORU_SYSTEM_CHANNEL;
    // Worked input scaling for in 0-63: 63 maps to 127 and 32 to 65 (32 x 127 / 63 = 64.5, rounded
    // up). 64 is outside the range, so the message passes unchanged. An output range such as 20-30
    // or 127-0 rescales onto that span, reversed when written backwards.
    const Translation cases[] = {
        // Unmapped messages pass unchanged, whatever their kind.
        {"cc 21 ch 1 -> cc 7 ch 4", cc(1, 21, 5), {cc(1, 21, 5)}},
        {"cc 21 ch 1 -> cc 7 ch 4", moruPackMidi(0xE0, 1, 64), {moruPackMidi(0xE0, 1, 64)}},
        {"cc 21 ch 1 -> cc 7 ch 4", cc(0, 21, 5), {cc(3, 7, 5)}},
        {"cc 21 any -> cc 7 ch 4", cc(9, 21, 100), {cc(3, 7, 100)}},
        // Input range: scaled from it; values outside do not match.
        {"cc 1 any in 0-63 -> cc 8 ch 1", cc(0, 1, 63), {cc(0, 8, 127)}},
        {"cc 1 any in 0-63 -> cc 8 ch 1", cc(0, 1, 32), {cc(0, 8, 65)}},
        {"cc 1 any in 0-63 -> cc 8 ch 1", cc(0, 1, 64), {cc(0, 1, 64)}},
        {"cc 1 any -> cc 8 ch 1 20-30", cc(0, 1, 127), {cc(0, 8, 30)}},
        {"cc 1 any -> cc 8 ch 1 127-0", cc(0, 1, 0), {cc(0, 8, 127)}},
        // Several targets, in order; a fixed value fires on a press only.
        {"cc 1 any -> cc 7 ch 1, cc 7 ch 2 = 9", cc(0, 1, 100), {cc(0, 7, 100), cc(1, 7, 9)}},
        {"cc 1 any -> cc 7 ch 1, cc 7 ch 2 = 9", cc(0, 1, 10), {cc(0, 7, 10)}},
        // One crossfader for all sixteen tracks.
        {"cc 9 ch 1 -> crossfade all",
         cc(0, 9, 77),
         {cc(0, 8, 77), cc(1, 8, 77), cc(2, 8, 77), cc(3, 8, 77), cc(4, 8, 77), cc(5, 8, 77), cc(6, 8, 77),
          cc(7, 8, 77), cc(8, 8, 77), cc(9, 8, 77), cc(10, 8, 77), cc(11, 8, 77), cc(12, 8, 77), cc(13, 8, 77),
          cc(14, 8, 77), cc(15, 8, 77)}},
        // Clips: the note picks the slot; the release does nothing.
        {"note 36-43 ch 10 -> texture ch 1", noteOn(9, 38, 90), {cc(0, 53, 2)}},
        {"note 36-43 ch 10 -> effect ch 3 from 8", noteOn(9, 36, 1), {cc(2, 52, 8)}},
        {"note 36-43 ch 10 -> effect ch 3 from 8", noteOn(9, 44, 1), {noteOn(9, 44, 1)}},
        {"note 36-43 ch 10 -> texture ch 1", noteOn(9, 38, 0), {}},
        {"note 36-43 ch 10 -> texture ch 1", moruPackMidi(0x89, 38, 64), {}},
        {"note 36-43 ch 10 -> texture ch 1 from 126", noteOn(9, 43, 9), {cc(0, 53, 127)}},
        // A note drives a controller by velocity; note-on velocity 0 is its release.
        {"note 60 ch 1 -> cc 7 ch 1", noteOn(0, 60, 127), {cc(0, 7, 127)}},
        {"note 60 ch 1 -> cc 7 ch 1", noteOn(0, 60, 0), {cc(0, 7, 0)}},
        // Tap and restart on the system channel.
        {"note 60 ch 1 -> tap", noteOn(0, 60, 5), {cc(sys, 24, 127)}},
        {"note 60 ch 1 -> tap", noteOn(0, 60, 0), {cc(sys, 24, 0)}},
        {"cc 64 ch 1 -> tap", cc(0, 64, 100), {cc(sys, 24, 100)}},
        {"cc 65 ch 1 -> restart", cc(0, 65, 127), {cc(sys, 25, 127)}},
        {"cc 65 ch 1 -> restart", cc(0, 65, 0), {}},
        // The last matching rule wins.
        {"cc 1 any -> cc 7 ch 1\ncc 1 ch 2 -> cc 7 ch 5", cc(1, 1, 3), {cc(4, 7, 3)}},
        {"cc 1 any -> cc 7 ch 1\ncc 1 ch 2 -> cc 7 ch 5", cc(0, 1, 3), {cc(0, 7, 3)}},
    };
    // A fresh map per case, so rules never leak between cases.
    for (const Translation &each : cases) {
        const ControllerMap map = mapOf(each.map);
        EXPECT_EQ(run(map, each.in), each.out) << each.map << " with " << std::hex << each.in;
    }
}

// param K selected sends controller 101 + K (param 3 gives 104) on the channel of the selected
// track. That channel is 0 until follow sees a select in a routed frame.
TEST(ControllerMapTranslate, SelectedParametersFollowTheSelectionOfTheRoutedFrame)
{
    ControllerMap map = mapOf("cc 16 ch 1 -> param 3 selected");
    EXPECT_EQ(run(map, cc(0, 16, 50)), std::vector<int32_t>{cc(0, 104, 50)});
    const int32_t frame[] = {cc(0, 7, 1), cc(MORU_SYSTEM_CHANNEL, MORU_CC_SELECT_TRACK, 6)};
    map.follow(frame, 2);
    EXPECT_EQ(run(map, cc(0, 16, 50)), std::vector<int32_t>{cc(6, 104, 50)});
    // A select on an ordinary channel is followed too, and 99 is held at the last track, 15.
    const int32_t beyond[] = {cc(2, MORU_CC_SELECT_TRACK, 99)};
    map.follow(beyond, 1);
    EXPECT_EQ(map.selectedTrack(), 15);
}

// Crossfade all has sixteen outputs, but only the four the caller has room for are written. The
// sentinel past that room must stay -1.
TEST(ControllerMapTranslate, NeverWritesPastTheRoomGiven)
{
    const ControllerMap map = mapOf("cc 9 ch 1 -> crossfade all");
    int32_t out[5] = {0, 0, 0, 0, -1};
    EXPECT_EQ(map.translate(cc(0, 9, 1), out, 4), 4);
    EXPECT_EQ(out[4], -1);
}

// add refuses a rule that would close a loop and leaves the map unchanged. An accepted rule
// matching the same source comes later, so it wins over the first.
TEST(ControllerMapTranslate, AddingARuleThatWouldLoopLeavesTheMapAsItWas)
{
    ControllerMap map = mapOf("cc 21 ch 1 -> cc 7 ch 4");
    std::vector<MapRule> rules;
    ASSERT_EQ(parseMapLine("cc 7 ch 4 -> cc 21 ch 1", 2, rules), "");
    EXPECT_FALSE(map.add(rules[0]));
    EXPECT_EQ(map.size(), 1u);
    rules.clear();
    ASSERT_EQ(parseMapLine("cc 21 ch 1 -> cc 10 ch 4", 2, rules), "");
    EXPECT_TRUE(map.add(rules[0]));
    EXPECT_EQ(run(map, cc(0, 21, 3)), std::vector<int32_t>{cc(3, 10, 3)});
}

// Each shipped map must parse without problems or refusal, hold the expected number of rules and
// rewrite one sample message as that device's layout needs.
TEST(ShippedMaps, ReadWithoutAProblemAndDriveTheirTargets)
{
    struct Case {
        const char *file;
        size_t rules;
        int32_t in;
        std::vector<int32_t> out;
    };
    const Case cases[] = {
        {"korg-nanokontrol2.map", 44, cc(0, 7, 99), {cc(7, 7, 99)}},
        {"akai-apc-mini.map", 27, noteOn(0, 10, 127), {cc(1, 53, 2)}},
        {"generic-8-faders.map", 19, noteOn(9, 45, 100), {cc(0, 52, 1)}},
    };
    for (const Case &each : cases) {
        std::stringstream text;
        // MORUX_MIDI_MAPS is a string macro naming the maps folder. rdbuf streams the whole file
        // into the stringstream.
        text << std::ifstream(std::string(MORUX_MIDI_MAPS "/") + each.file).rdbuf();
        MapLoad load = parseControllerMap(text.str());
        EXPECT_TRUE(load.problems.empty()) << each.file << ": " << load.problems.front();
        EXPECT_EQ(load.refusal, "") << each.file;
        EXPECT_EQ(load.rules.size(), each.rules) << each.file;
        ControllerMap map;
        map.load(std::move(load.rules));
        EXPECT_EQ(run(map, each.in), each.out) << each.file;
    }
}

}  // namespace
}  // namespace morux

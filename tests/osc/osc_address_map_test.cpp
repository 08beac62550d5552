// The OSC address space against the controller map: one row per address
// family, its edges, and the inputs that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "osc_address_map.h"

namespace morux {
namespace {

// The first field says whether the argument is a number and the second holds its value; kText is
// the non-number case.
OscArgument number(double v) { return {true, v}; }
const OscArgument kText{false, 0.0};

// Flattens a translation's units into packed messages. One unit gives at most two messages, as the
// tempo rows show, and packControlUnit returns how many it wrote.
std::vector<int32_t> packed(const OscTranslation &t)
{
    std::vector<int32_t> out;
    for (int i = 0; i < t.count; ++i) {
        int32_t m[2];
        const int n = packControlUnit(t.units[i], m);
        out.insert(out.end(), m, m + n);
    }
    return out;
}

// A control change: status 0xB0 ORed with the channel (0 to 15).
int32_t cc(int channel, int controller, int value) { return moruPackMidi(0xB0 | channel, controller, value); }

// One address and its arguments, the messages it must become, and whether a value had to be
// clamped into range.
struct Row {
    const char *path;
    std::vector<OscArgument> args;
    std::vector<int32_t> expected;
    bool clamped;
};

TEST(OscAddressMap, EveryAddressFamilyBecomesTheControllerMessage)
{
    // System addresses go to MORU_SYSTEM_CHANNEL, whose value comes from the header.
    const int sys = MORU_SYSTEM_CHANNEL;
    // Tracks 1 to 16 become channels 0 to 15. A 0-to-1 fraction is scaled to 0 to 127 with
    // rounding, so 0.5 gives 64 and 0.25 gives 32. Effect and texture take 0 to 127 as they are,
    // and param 1 to 16 maps to controllers 102 to 117. Nudge maps -1 to 1 onto 0 to 126, with 0
    // at 63. Buttons sent with no argument press with 127, and select 1 to 16 becomes 0 to 15.
    const std::vector<Row> rows = {
        {"/morux/track/1/volume", {number(1.0)}, {cc(0, 7, 127)}, false},
        {"/morux/track/16/volume", {number(0.5)}, {cc(15, 7, 64)}, false},
        {"/morux/track/3/side", {number(0.0)}, {cc(2, 10, 0)}, false},
        {"/morux/track/4/crossfade", {number(0.25)}, {cc(3, 8, 32)}, false},
        {"/morux/track/5/effect", {number(12)}, {cc(4, 52, 12)}, false},
        {"/morux/track/6/texture", {number(127)}, {cc(5, 53, 127)}, false},
        {"/morux/track/2/param/1", {number(1.0)}, {cc(1, 102, 127)}, false},
        {"/morux/track/2/param/16", {number(0.0)}, {cc(1, 117, 0)}, false},
        // 128.5 bpm = 2056 sixteenths = 16 x 128 + 8
        {"/morux/tempo/bpm", {number(128.5)}, {cc(sys, 26, 16), cc(sys, 27, 8)}, false},
        {"/morux/tempo/tap", {}, {cc(sys, 24, 127)}, false},
        {"/morux/tempo/tap", {number(0.0)}, {cc(sys, 24, 0)}, false},
        {"/morux/tempo/nudge", {number(1.0)}, {cc(sys, 54, 126)}, false},
        {"/morux/tempo/nudge", {number(-1.0)}, {cc(sys, 54, 0)}, false},
        {"/morux/tempo/nudge", {number(0.0)}, {cc(sys, 54, 63)}, false},
        {"/morux/tempo/restart", {}, {cc(sys, 25, 127)}, false},
        {"/morux/tempo/restart", {number(0)}, {}, false},  // a button's release
        {"/morux/set/save", {}, {cc(sys, 87, 127)}, false},
        {"/morux/set/save", {number(1)}, {cc(sys, 87, 127)}, false},
        {"/morux/set/save", {number(0)}, {}, false},
        {"/morux/reload", {}, {cc(sys, 96, 127)}, false},
        {"/morux/reload", {number(0)}, {}, false},
        {"/morux/tempo/beats", {number(4)}, {cc(sys, 23, 4)}, false},
        {"/morux/select", {number(1)}, {cc(sys, 20, 0)}, false},
        {"/morux/select", {number(16)}, {cc(sys, 20, 15)}, false},
        {"/morux/link", {number(1)}, {cc(sys, 21, 127)}, false},
        {"/morux/link", {number(0)}, {cc(sys, 21, 0)}, false},
        {"/morux/record", {number(1)}, {cc(sys, 3, 127)}, false},
        {"/morux/record", {number(0)}, {cc(sys, 3, 0)}, false},
        {"/morux/stream", {number(1)}, {cc(sys, 9, 127)}, false},
        {"/morux/stream", {number(0.2)}, {cc(sys, 9, 0)}, false},
        // out of range: clamped and noted
        {"/morux/track/1/volume", {number(1.5)}, {cc(0, 7, 127)}, true},
        {"/morux/track/1/volume", {number(-3)}, {cc(0, 7, 0)}, true},
        {"/morux/track/1/effect", {number(300)}, {cc(0, 52, 127)}, true},
        {"/morux/tempo/bpm", {number(5000)}, {cc(sys, 26, 127), cc(sys, 27, 127)}, true},
        {"/morux/tempo/bpm", {number(0)}, {cc(sys, 26, 0), cc(sys, 27, 1)}, true},
        {"/morux/tempo/beats", {number(0)}, {cc(sys, 23, 1)}, true},
        {"/morux/select", {number(40)}, {cc(sys, 20, 15)}, true},
    };
    for (const Row &row : rows) {
        const OscTranslation t = translateOscMessage(row.path, row.args.data(), static_cast<int>(row.args.size()));
        // Names the failing row; addresses repeat, so compare its arguments too.
        SCOPED_TRACE(row.path);
        EXPECT_EQ(t.verdict, OscVerdict::Applied);
        EXPECT_EQ(packed(t), row.expected);
        // Only the out-of-range rows are clamped. bpm 0 becomes the smallest tempo, one sixteenth,
        // packed as 0 and 1; beats 0 becomes 1; select 40 becomes 15.
        EXPECT_EQ(t.clamped, row.clamped);
    }
}

TEST(OscAddressMap, CrossfaderMovesEveryTrack)
{
    const OscArgument half = number(1.0);
    const OscTranslation t = translateOscMessage("/morux/crossfader", &half, 1);
    ASSERT_EQ(t.count, 16);
    // One value fans out to all sixteen tracks in track order, each as controller 8 on its own
    // channel.
    for (int track = 0; track < 16; ++track) EXPECT_EQ(packed(t)[static_cast<size_t>(track)], cc(track, 8, 127));
}

TEST(OscAddressMap, RefusesUnknownAddressesAndWrongArguments)
{
    const OscArgument one = number(1.0);
    const OscArgument two[2] = {number(1.0), number(2.0)};
    const OscArgument nan = number(std::nan(""));
    // Refused forms: track 0 or 17, a leading zero, a longer field name, param 0, 17 or empty, an
    // empty track, a family with no field, another root, the empty string, and a track number that
    // overflows a 64-bit integer.
    for (const char *path : {"/morux/track/0/volume", "/morux/track/17/volume", "/morux/track/01/volume",
                             "/morux/track/1/volumes", "/morux/track/1/param/0", "/morux/track/1/param/17",
                             "/morux/track/1/param/", "/morux/track//volume", "/morux/tempo", "/other", "",
                             "/morux/track/99999999999999999999/volume"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(translateOscMessage(path, &one, 1).verdict, OscVerdict::UnknownAddress);
    }
    // A null path gives the same verdict as an unknown one.
    EXPECT_EQ(translateOscMessage(nullptr, &one, 1).verdict, OscVerdict::UnknownAddress);
    // Known addresses with no argument, two arguments, a text argument or a NaN are refused as
    // BadArguments; tap accepts no more than one argument.
    EXPECT_EQ(translateOscMessage("/morux/track/1/volume", nullptr, 0).verdict, OscVerdict::BadArguments);
    EXPECT_EQ(translateOscMessage("/morux/track/1/volume", two, 2).verdict, OscVerdict::BadArguments);
    EXPECT_EQ(translateOscMessage("/morux/track/1/volume", &kText, 1).verdict, OscVerdict::BadArguments);
    EXPECT_EQ(translateOscMessage("/morux/tempo/bpm", &nan, 1).verdict, OscVerdict::BadArguments);
    EXPECT_EQ(translateOscMessage("/morux/tempo/tap", two, 2).verdict, OscVerdict::BadArguments);
}

TEST(OscAddressMap, FeedbackAddressesMirrorTheInputAddresses)
{
    // Every track address that takes input answers on the same path.
    for (int track = 0; track < 16; ++track) {
        for (int field = 0; field < kTrackFieldCount; ++field) {
            // Every path that trackFeedbackIndex and feedbackPath produce must be accepted as
            // input, and the controller message it becomes must lead back to the same index.
            const std::string path = feedbackPath(trackFeedbackIndex(track, field));
            const OscArgument v = number(1.0);
            const OscTranslation t = translateOscMessage(path.c_str(), &v, 1);
            ASSERT_EQ(t.verdict, OscVerdict::Applied) << path;
            int32_t m[2];
            // Only the first packed message is read, since each track field gives a single one.
            packControlUnit(t.units[0], m);
            EXPECT_EQ(feedbackOf(m[0]).index, trackFeedbackIndex(track, field)) << path;
        }
    }
    // On the way back, a fraction field becomes a float (127 gives 1.0), an integer field keeps
    // its raw value, and select is reported 1-based (4 gives 5).
    const FeedbackValue volume = feedbackOf(cc(2, 7, 127));
    EXPECT_EQ(feedbackPath(volume.index), "/morux/track/3/volume");
    EXPECT_FALSE(volume.integer);
    EXPECT_FLOAT_EQ(volume.value, 1.0f);
    const FeedbackValue effect = feedbackOf(cc(0, 52, 9));
    EXPECT_TRUE(effect.integer);
    EXPECT_FLOAT_EQ(effect.value, 9.0f);
    EXPECT_EQ(feedbackPath(feedbackOf(cc(15, 20, 4)).index), "/morux/select");
    EXPECT_FLOAT_EQ(feedbackOf(cc(15, 20, 4)).value, 5.0f);
    EXPECT_EQ(feedbackPath(feedbackOf(cc(15, 31, 3)).index), "/morux/link/peers");
    EXPECT_EQ(feedbackOf(cc(0, 1, 3)).index, -1);                  // an effect's own controller
    EXPECT_EQ(feedbackOf(moruPackMidi(0x90, 60, 100)).index, -1);  // a note
}

}  // namespace
}  // namespace morux

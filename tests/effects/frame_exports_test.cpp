// The frame's exports as every staged effect library offers them: exactly
// eight names, the index masks, reset confined to its channel, and the decoding
// inside sim (checked on flicker, whose record is w[ChanId]).
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <set>
#include <string>

#include "effect_library.h"

namespace {

using morux_test::controlChange;
using morux_test::EffectLibrary;
using morux_test::TrackContext;

// Gathers every file ending in .so from subbank00 and subbank01 under the staging folder. A
// missing folder is skipped, and a file named just .so is excluded by the length test.
std::vector<std::string> stagedEffects()
{
    std::vector<std::string> paths;
    for (const char *subbank : {"subbank00", "subbank01"}) {
        const std::string folder = std::string(MORUX_STAGE) + "/effect_bank000/" + subbank;
        DIR *dir = opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
                paths.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    return paths;
}

// Defined dynamic symbols other than the linker's own section markers.
std::set<std::string> exportedNames(const std::string &path)
{
    std::set<std::string> names;
    // The path is quoted for the shell. If popen fails, the empty set returned makes the
    // comparison in the test fail.
    FILE *nm = popen(("nm -D --defined-only '" + path + "'").c_str(), "r");
    if (!nm)
        return names;
    char line[512];
    const std::set<std::string> linkerMarkers = {"__bss_start", "_edata", "_end"};
    while (std::fgets(line, sizeof line, nm)) {
        char address[64], type[8], name[400];
        // Only lines that parse as address, type and name are kept, and the three linker markers
        // are dropped.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3 && !linkerMarkers.count(name))
            names.insert(name);
    }
    pclose(nm);
    return names;
}

TEST(FrameExports, EveryStagedEffectExportsExactlyTheEightNames)
{
    // Set equality fails on a missing name as well as an extra one.
    const std::set<std::string> eight = {"init", "reset", "finish", "sim",
                                         "draw", "getNumParams", "getParamName", "getParamVal"};
    const std::vector<std::string> paths = stagedEffects();
    // Without this check, an empty staging folder would pass the loop vacuously.
    ASSERT_FALSE(paths.empty());
    for (const std::string &path : paths)
        EXPECT_EQ(exportedNames(path), eight) << path;
}

class FlickerFrame : public testing::Test {
protected:
    EffectLibrary flicker{"flicker"};
    TrackContext track{2};
};

TEST_F(FlickerFrame, NameAndValueIndexesAreMaskedWith15)
{
    ASSERT_TRUE(flicker.bound());
    EXPECT_EQ(flicker.getNumParams(), 16);
    // EXPECT_EQ on const char * compares pointers, so 16 & 15 = 0 and -1 & 15 = 15 must return the
    // very same strings.
    EXPECT_EQ(flicker.getParamName(16), flicker.getParamName(0));
    EXPECT_EQ(flicker.getParamName(-1), flicker.getParamName(15));
    EXPECT_STREQ(flicker.getParamName(16), "Blink Speed X");
    EXPECT_STREQ(flicker.getParamName(-1), "*parameter name");

    TrackContext one(1);
    one.setEvents({controlChange(1, 102, 33)});
    flicker.sim(&one.cd);
    EXPECT_EQ(flicker.getParamVal(1, 0), 33);
    // 17 & 15 = 1 and 16 & 15 = 0; likewise -15 & 15 = 1 and -16 & 15 = 0 in two's complement.
    EXPECT_EQ(flicker.getParamVal(17, 16), 33);
    EXPECT_EQ(flicker.getParamVal(-15, -16), 33);
    EXPECT_EQ(flicker.getParamVal(17, 2), flicker.getParamVal(1, 2));
    // Channel 0 received nothing, so it keeps its initial 127.
    EXPECT_EQ(flicker.getParamVal(0, 0), 127);
}

TEST_F(FlickerFrame, DecodingRulesInsideSim)
{
    ASSERT_TRUE(flicker.bound());
    struct Case {
        const char *what;
        std::vector<int32_t> words;
        int x, y;  // ParamVal 0 and 1 of channel 2 afterwards, from 127/127
    };
    // The track's ChanId is 2, so record 2 receives both the channel 9 message and the status 0xBF
    // message.
    const Case cases[] = {
        {"bit 7 of the value is cleared", {controlChange(2, 102, 0x85)}, 5, 127},
        {"the later word wins", {controlChange(2, 103, 1), controlChange(2, 103, 64)}, 127, 64},
        {"a note-on with data 1 = 102 is no control change", {moruPackMidi(0x92, 102, 3)}, 127, 127},
        {"a pitch bend is skipped", {moruPackMidi(0xE2, 102, 3)}, 127, 127},
        {"an unlisted controller is skipped", {controlChange(2, 104, 3), controlChange(2, 101, 3)}, 127, 127},
        {"the channel nibble is not tested; ChanId's record is written", {controlChange(9, 102, 20)}, 20, 127},
        {"status 0xBF still counts", {moruPackMidi(0xBF, 103, 21)}, 127, 21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins with channel 2 reset to 127 and 127, so earlier cases leave no values
        // behind.
        flicker.reset(&track.cd);
        track.setEvents(c.words);
        flicker.sim(&track.cd);
        for (int chan = 0; chan < 16; ++chan) {
            EXPECT_EQ(flicker.getParamVal(chan, 0), chan == 2 ? c.x : 127) << "channel " << chan;
            EXPECT_EQ(flicker.getParamVal(chan, 1), chan == 2 ? c.y : 127) << "channel " << chan;
        }
    }
}

TEST_F(FlickerFrame, ResetTouchesOnlyItsChannel)
{
    ASSERT_TRUE(flicker.bound());
    std::vector<TrackContext> tracks;
    for (int chan = 0; chan < 16; ++chan)
        tracks.emplace_back(chan);
    for (TrackContext &t : tracks) {
        // Speed X is set to the channel number itself, so each channel holds a distinct value and
        // Y holds 50.
        t.setEvents({controlChange(t.cd.ChanId, 102, t.cd.ChanId), controlChange(t.cd.ChanId, 103, 50)});
        flicker.sim(&t.cd);
    }
    flicker.reset(&tracks[3].cd);
    for (int chan = 0; chan < 16; ++chan) {
        // Only channel 3 returns to 127; channel 0 must keep its 0 rather than the 127 a reset
        // would give.
        EXPECT_EQ(flicker.getParamVal(chan, 0), chan == 3 ? 127 : chan) << "channel " << chan;
        EXPECT_EQ(flicker.getParamVal(chan, 1), chan == 3 ? 127 : 50) << "channel " << chan;
    }
}

}  // namespace

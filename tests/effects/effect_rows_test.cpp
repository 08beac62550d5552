// The rows of vapor, reelplay, posters, sheets, ripple and room through their
// exports: names, counts, initial values, which record each controller reaches,
// and reset confined to its channel.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "effect_library.h"

namespace {

using namespace morux_test;

using Values = std::array<int, 16>;

// One controller of a row and the cell its value must land in: the record index it writes, and
// whether the message's own channel picks the record.
struct Route {
    int controller;
    int index;
    bool messageChannel;  // else the record of ChanId
};

// Expectations for one effect library: the name it is loaded and labelled by, what getNumParams
// reports, the filler for every index missing from names, the values on every channel at load,
// channel 3's values after reset, and the controllers it listens to.
struct Row {
    const char *name;
    int numParams;
    const char *filler;
    std::map<int, std::string> names;
    Values initial;
    Values afterReset;
    std::vector<Route> routes;
};

constexpr Values kAll63 = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
// Aggregate initialisation zero-fills the rest, so indexes 3 to 15 start at 0 here.
constexpr Values kReelplayValues = {63, 63, 63};
// Indexes 8 to 15 are 0 at load, but kPostersReset expects 63 there, so a reset does more than
// restore the loaded values.
constexpr Values kPostersInit = {0, 0, 127, 127, 0, 0, 127, 127};
constexpr Values kPostersReset = {0, 0, 127, 127, 0, 0, 127, 127, 63, 63, 63, 63, 63, 63, 63, 63};

// Maps controller firstController + i to index i, all to the same record; consecutive(102, 2,
// false) gives {102, 0} and {103, 1} into ChanId's record.
std::vector<Route> consecutive(int firstController, int count, bool messageChannel)
{
    std::vector<Route> routes;
    for (int i = 0; i < count; ++i)
        routes.push_back({firstController + i, i, messageChannel});
    return routes;
}

// ripple lists its routes by hand because they split: 102 and 103 follow the message channel,
// while 110 and 111 land at indexes 8 and 9 of ChanId's record.
const Row kRows[] = {
    {"vapor", 16, "*Not Avalable", {{0, "Rotation"}, {1, "Speed"}}, kAll63, kAll63, consecutive(102, 2, false)},
    {"reelplay",
     3,
     "*parameter name",
     {{0, "TexScale X"}, {1, "TexScale Y"}, {2, "TexRot    "}},
     kReelplayValues,
     kReelplayValues,
     consecutive(102, 2, true)},
    {"posters",
     16,
     "*parameter name",
     {{0, "Layout X"},
      {1, "Layout Y"},
      {2, "Scale  X"},
      {3, "Scale  Y"},
      {4, "Speed  X"},
      {5, "Speed  Y"},
      {6, "Tex Scale  X"},
      {7, "Tex Scale  Y"}},
     kPostersInit,
     kPostersReset,
     consecutive(102, 8, true)},
    {"sheets",
     16,
     "*Not Available",
     {{0, "Speed X"}, {1, "Speed Y"}, {2, "Rotation"}, {3, "Distance"}},
     kAll63,
     kAll63,
     consecutive(102, 4, false)},
    {"ripple",
     16,
     "*parameter name",
     {{0, "TexScale X"}, {1, "TexScale Y"}, {8, "Water Drop Y"}, {9, "Water Drop X"}},
     kAll63,
     kAll63,
     {{102, 0, true}, {103, 1, true}, {110, 8, false}, {111, 9, false}}},
    {"room",
     16,
     "*Room",
     {{0, "Rotation X"}, {1, "Rotation Y"}, {2, "Rotation Z"}, {3, "Scale X"}, {4, "Scale Y"}, {5, "Scale Z"}},
     kAll63,
     kAll63,
     consecutive(102, 6, false)},
};

// Each test builds its own EffectLibrary from the row's name, in the fixture's constructor.
class EffectRows : public testing::TestWithParam<Row> {
protected:
    EffectLibrary effect{GetParam().name};
};

TEST_P(EffectRows, NamesCountsAndInitialValues)
{
    const Row &row = GetParam();
    ASSERT_TRUE(effect.bound());
    EXPECT_EQ(effect.getNumParams(), row.numParams);
    // All 16 indexes are checked, so any index missing from names must return the filler exactly,
    // such as ripple's index 2.
    for (int k = 0; k < 16; ++k) {
        const auto named = row.names.find(k);
        EXPECT_STREQ(effect.getParamName(k), named == row.names.end() ? row.filler : named->second.c_str()) << k;
    }
    // The initial values must be the same on all 16 channels, not only on the one a track uses.
    for (int chan = 0; chan < 16; ++chan)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(effect.getParamVal(chan, k), row.initial[k]) << chan << " " << k;
}

// Every controller 100 to 118 on MIDI channel 5, in the events of track 3.
TEST_P(EffectRows, ControllersLandInTheirRecordAndIndex)
{
    const Row &row = GetParam();
    ASSERT_TRUE(effect.bound());
    // ChanId 3 differs from message channel 5, so a value in record 5 proves the message channel
    // was used and a value in record 3 proves ChanId was. Each controller sends controller - 90,
    // so 102 sends 12 and every value names its sender.
    TrackContext track(3);
    std::vector<int32_t> words;
    for (int controller = 100; controller <= 118; ++controller)
        words.push_back(controlChange(5, controller, controller - 90));
    track.setEvents(words);
    effect.sim(&track.cd);

    std::map<std::pair<int, int>, int> expected;  // (channel, index) -> value
    for (const Route &route : row.routes)
        expected[{route.messageChannel ? 5 : 3, route.index}] = route.controller - 90;
    for (int chan = 0; chan < 16; ++chan) {
        for (int k = 0; k < 16; ++k) {
            const auto it = expected.find({chan, k});
            // Every cell not in expected must still hold its initial value, so unlisted
            // controllers such as 100, 101 or 118 must change nothing.
            EXPECT_EQ(effect.getParamVal(chan, k), it == expected.end() ? row.initial[k] : it->second)
                << chan << " " << k;
        }
    }
}

TEST_P(EffectRows, ResetRestoresItsChannelOnly)
{
    const Row &row = GetParam();
    ASSERT_TRUE(effect.bound());
    // Each track sends on its own ChanId, so routes of both kinds write the same record, and
    // values 100 + index differ from every initial value.
    TrackContext three(3), seven(7);
    for (TrackContext *t : {&three, &seven}) {
        std::vector<int32_t> words;
        for (const Route &route : row.routes)
            words.push_back(controlChange(t->cd.ChanId, route.controller, 100 + route.index));
        t->setEvents(words);
        effect.sim(&t->cd);
    }
    // Only track three is reset; seven's values must survive.
    effect.reset(&three.cd);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(effect.getParamVal(3, k), row.afterReset[k]) << k;
    for (const Route &route : row.routes)
        EXPECT_EQ(effect.getParamVal(7, route.index), 100 + route.index) << route.index;
    // Reset must leave the count and the names as they were.
    EXPECT_EQ(effect.getNumParams(), row.numParams);
    EXPECT_STREQ(effect.getParamName(0), row.names.at(0).c_str());
}

// The test name suffix is the row's name, such as
// Effects/EffectRows.NamesCountsAndInitialValues/vapor.
INSTANTIATE_TEST_SUITE_P(Effects, EffectRows, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row> &p) { return std::string(p.param.name); });

}  // namespace

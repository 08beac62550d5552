#include "event_router.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect_slot.h"
#include "moruMidiEvents.h"
#include "texture_slot.h"

namespace morux {
namespace {

constexpr int kTracks = 16;

class EventRouterTest : public ::testing::Test {
protected:
    EventRouterTest()
    {
        for (int i = 0; i < kTracks; ++i) {
            owned[static_cast<size_t>(i)] = std::make_unique<Track>(i);
            owned[static_cast<size_t>(i)]->setTables(textures.get(), effects.get());
            tracks[static_cast<size_t>(i)] = owned[static_cast<size_t>(i)].get();
        }
    }

    void route(const std::vector<int32_t> &messages)
    {
        routeEvents(messages.data(), static_cast<int>(messages.size()), tracks.data(), kTracks, clock, console);
    }

    std::vector<int32_t> eventsOf(int track)
    {
        const ChanData &context = tracks[static_cast<size_t>(track)]->context();
        return std::vector<int32_t>(context.msg, context.msg + context.msglen);
    }

    std::unique_ptr<TextureSlot[]> textures = std::make_unique<TextureSlot[]>(128);
    std::unique_ptr<moruEffect[]> effects = std::make_unique<moruEffect[]>(128);
    std::array<std::unique_ptr<Track>, kTracks> owned;
    std::array<Track *, kTracks> tracks{};
    EngineClock clock{[] { return 1000u; }};
    TextPanel console{32, 3};
};

TEST_F(EventRouterTest, ANoteOnReachesOnlyTheTrackOfItsChannelAndChangesNothingElse)
{
    const int32_t noteOn = moruPackMidi(0x95, 60, 100);
    route({noteOn});
    for (int t = 0; t < kTracks; ++t) {
        EXPECT_EQ(eventsOf(t), t == 5 ? std::vector<int32_t>{noteOn} : std::vector<int32_t>{}) << t;
        EXPECT_EQ(tracks[static_cast<size_t>(t)]->volume(), 0);
        EXPECT_EQ(tracks[static_cast<size_t>(t)]->effectIndex(), 0);
        EXPECT_EQ(tracks[static_cast<size_t>(t)]->textureIndex(), 0);
    }
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 1.0f);
}

TEST_F(EventRouterTest, TrackControllersSetTheTrackOfTheChannel)
{
    const struct {
        int controller, value;
        int (Track::*read)() const;
        int expected;
    } cases[] = {
        {7, 100, &Track::volume, 100},     {8, 64, &Track::crossfade, 64},
        {10, 127, &Track::side, 127},      {52, 3, &Track::effectIndex, 3},
        {53, 9, &Track::textureIndex, 9},  {52, 200, &Track::effectIndex, 127},
        {53, 255, &Track::textureIndex, 127},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.controller);
        route({moruPackMidi(0xB0, c.controller, c.value)});
        EXPECT_EQ((tracks[0]->*c.read)(), c.expected);
        EXPECT_EQ((tracks[1]->*c.read)(), 0);
    }
    EXPECT_EQ(tracks[0]->context().texid, 127);
}

TEST_F(EventRouterTest, TheLaterOfTwoVolumesWinsAndTheEffectSeesBoth)
{
    const std::vector<int32_t> frame = {moruPackMidi(0xB3, 7, 20), moruPackMidi(0xB3, 102, 5),
                                        moruPackMidi(0xB3, 7, 90)};
    route(frame);
    EXPECT_EQ(tracks[3]->volume(), 90);
    EXPECT_EQ(eventsOf(3), frame);
}

TEST_F(EventRouterTest, TempoControllersActOnTheOneClockWhateverTheChannel)
{
    route({moruPackMidi(0xB9, 22, 30)});
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    route({moruPackMidi(0xB9, 22, 31)});
    EXPECT_FLOAT_EQ(clock.bpm(), 124.0f);
    route({moruPackMidi(0xBF, 54, 63)});
    EXPECT_FLOAT_EQ(clock.bpm(), 124.0f);
    route({moruPackMidi(0xB2, 54, 126)});
    EXPECT_FLOAT_EQ(clock.bpm(), 125.0f);
    route({moruPackMidi(0xB0, 23, 8)});
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 8.0f);
    route({moruPackMidi(0xB4, 55, 4)});
    EXPECT_FLOAT_EQ(clock.beatPeriod(), 0.25f);
    route({moruPackMidi(0xB4, 55, 0)});
    EXPECT_TRUE(std::isinf(clock.beatPeriod()));
    for (int t = 0; t < kTracks; ++t) EXPECT_EQ(tracks[static_cast<size_t>(t)]->volume(), 0);
}

TEST_F(EventRouterTest, OnlyControlChangesActNotOtherKindsWithTheSameBytes)
{
    route({moruPackMidi(0x90, 7, 100), moruPackMidi(0xA0, 52, 3), moruPackMidi(0xE0, 22, 1)});
    EXPECT_EQ(tracks[0]->volume(), 0);
    EXPECT_EQ(tracks[0]->effectIndex(), 0);
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    EXPECT_EQ(eventsOf(0).size(), 3u);
}

TEST_F(EventRouterTest, EachFrameStartsEveryTrackEmpty)
{
    route({moruPackMidi(0x90, 1, 1), moruPackMidi(0x9F, 1, 1)});
    route({moruPackMidi(0x91, 2, 2)});
    EXPECT_TRUE(eventsOf(0).empty());
    EXPECT_TRUE(eventsOf(15).empty());
    EXPECT_EQ(eventsOf(1), (std::vector<int32_t>{moruPackMidi(0x91, 2, 2)}));
    route({});
    EXPECT_TRUE(eventsOf(1).empty());
}

TEST_F(EventRouterTest, ATrackKeepsItsFirst1024MessagesOfAFrameButEveryOneIsApplied)
{
    std::vector<int32_t> frame;
    for (int i = 0; i < 1030; ++i) frame.push_back(moruPackMidi(0xB6, 7, i % 128));
    route(frame);
    const std::vector<int32_t> kept = eventsOf(6);
    ASSERT_EQ(kept.size(), 1024u);
    EXPECT_EQ(kept.back(), frame[1023]);
    EXPECT_EQ(tracks[6]->volume(), 1029 % 128);
    EXPECT_STREQ(console.line(0), "b6 7 5");
}

TEST_F(EventRouterTest, WritesEveryMessageToTheConsoleNewestFirst)
{
    route({moruPackMidi(0xB0, 7, 100), moruPackMidi(0x9C, 60, 0), moruPackMidi(0xF8, 0, 0)});
    EXPECT_STREQ(console.line(0), "f8 0 0");
    EXPECT_STREQ(console.line(1), "9c 60 0");
    EXPECT_STREQ(console.line(2), "b0 7 100");
}

}  // namespace
}  // namespace morux

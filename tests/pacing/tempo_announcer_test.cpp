// Tapped tempo reaches the listeners of the frame list: the real router taps
// the real clock, the announcer puts the precise pair into the next frame, and
// the MIDI library's tempo mirror (which steers the clock out) lands on it.
#include "tempo_announcer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "clock_sender.h"
#include "effect_slot.h"
#include "event_list.h"
#include "event_router.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "texture_slot.h"

namespace morux {
namespace {

constexpr int kTracks = 16;
const int32_t kTap = moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_TAP_TEMPO, 127);

class TempoAnnouncerTest : public ::testing::Test {
protected:
    TempoAnnouncerTest()
    {
        for (int i = 0; i < kTracks; ++i) {
            owned[static_cast<size_t>(i)] = std::make_unique<Track>(i);
            owned[static_cast<size_t>(i)]->setTables(textures.get(), effects.get());
            tracks[static_cast<size_t>(i)] = owned[static_cast<size_t>(i)].get();
        }
    }

    // One frame as the engine runs it: collect (these messages, then the
    // announcer's), route, and let the announcer and the mirror see the list.
    std::vector<int32_t> frame(const std::vector<int32_t> &messages)
    {
        EventList list;
        for (int32_t m : messages) list.push(m);
        announcer.collect(list);
        routeEvents(list.items(), list.count(), {tracks.data(), kTracks, clock, system, console});
        announcer.frameRouted(list.items(), list.count());
        mirror.follow(list.items(), list.count());
        return std::vector<int32_t>(list.items(), list.items() + list.count());
    }

    // Five taps PERIOD ms apart, each in a frame of its own.
    void tapAt(uint32_t period)
    {
        for (int i = 0; i < 5; ++i) {
            if (i > 0) now += period;
            frame({kTap});
        }
    }

    std::unique_ptr<TextureSlot[]> textures = std::make_unique<TextureSlot[]>(128);
    std::unique_ptr<moruEffect[]> effects = std::make_unique<moruEffect[]>(128);
    std::array<std::unique_ptr<Track>, kTracks> owned;
    std::array<Track *, kTracks> tracks{};
    uint32_t now = 1000u;
    EngineClock clock{[this] { return now; }};
    SystemState system;
    TextPanel console{32, 3};
    TempoAnnouncer announcer{clock};
    TempoMirror mirror;
};

TEST_F(TempoAnnouncerTest, TappedTempoIsAnnouncedOnceAndTheMirrorFollows)
{
    tapAt(410);  // four beats in 1.64 s: 146.34 BPM
    EXPECT_NEAR(clock.bpm(), 240.0f / 1.64f, 0.01f);
    EXPECT_DOUBLE_EQ(mirror.bpm(), 120.0);  // the taps alone say nothing to it

    const std::vector<int32_t> next = frame({});
    const int sixteenths = static_cast<int>(std::lround(240.0 / 1.64 * 16.0));  // 2341
    const int status = 0xB0 | MORU_SYSTEM_CHANNEL;
    EXPECT_EQ(next, (std::vector<int32_t>{moruPackMidi(status, MORU_CC_TEMPO_FINE_MSB, sixteenths >> 7),
                                          moruPackMidi(status, MORU_CC_TEMPO_FINE_LSB, sixteenths & 0x7F)}));
    // Engine and mirror agree exactly, on the nearest 1/16 BPM.
    EXPECT_DOUBLE_EQ(mirror.bpm(), sixteenths / 16.0);
    EXPECT_FLOAT_EQ(clock.bpm(), static_cast<float>(sixteenths / 16.0));
    // Once: the pair itself is a tempo message, nothing more follows.
    EXPECT_TRUE(frame({}).empty());
}

TEST_F(TempoAnnouncerTest, TempoControllersAreNotAnnouncedAgain)
{
    const int status = 0xB0 | MORU_SYSTEM_CHANNEL;
    const std::vector<int32_t> cases[] = {
        {moruPackMidi(status, MORU_CC_SET_BPM, 35)},     // 140
        {moruPackMidi(0xB3, MORU_CC_NUDGE_BPM, 90)},     // any channel
        {moruPackMidi(status, MORU_CC_TEMPO_FINE_MSB, 17), moruPackMidi(status, MORU_CC_TEMPO_FINE_LSB, 3)},
    };
    for (const std::vector<int32_t> &messages : cases) {
        const float before = clock.bpm();
        frame(messages);
        EXPECT_NE(clock.bpm(), before);
        EXPECT_TRUE(frame({}).empty()) << messages.size();
        EXPECT_NEAR(mirror.bpm(), clock.bpm(), 1e-4);
    }
}

TEST_F(TempoAnnouncerTest, AMistapChangesNothingAndAnnouncesNothing)
{
    tapAt(200);  // four beats in 0.8 s: taken as a mistap, the tempo stays
    EXPECT_FLOAT_EQ(clock.bpm(), 120.0f);
    EXPECT_TRUE(frame({}).empty());
}

}  // namespace
}  // namespace morux

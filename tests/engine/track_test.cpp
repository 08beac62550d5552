// Tracks without GL: the mix level, the events of a frame, and which effect
// calls run makes (checked on the fake test effect's call record).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "effect_bank.h"
#include "fake_effect_log.h"
#include "fixture_folder.h"
#include "native_effect_kind.h"
#include "texture_bank.h"
#include "track.h"

namespace {

using morux::Bus;
using morux::Track;

// One row of the mix table: the volume, side and crossfade controller values (0 to 127) and the
// level mixLevel should give for them.
struct MixCase {
    int volume, side, crossfade;
    float expected;
};

TEST(MixLevel, CrossfadesBetweenTheBuses)
{
    // Side 0 puts a track on bus A and 127 on bus B, and crossfade 0 plays A and 127 plays B. The
    // 0.50003 row equals 63/127 × 63/127 + 64/127 × 64/127, the A and B shares at side 64 weighted
    // by the crossfade's 63/127 and 64/127.
    const MixCase cases[] = {
        {0, 0, 0, 0.0f},         {127, 0, 0, 1.0f},     {127, 127, 0, 0.0f},  {127, 127, 127, 1.0f},
        {127, 0, 127, 0.0f},     {127, 64, 64, 0.50003f}, {0, 64, 64, 0.0f},
    };
    // The streamed inputs name the failing row.
    for (const MixCase &c : cases)
        EXPECT_NEAR(morux::mixLevel(c.volume, c.side, c.crossfade), c.expected, 1e-5f)
            << c.volume << "/" << c.side << "/" << c.crossfade;
}

// Float equality, not a tolerance: the two full settings must give exactly 1.
TEST(MixLevel, FullLevelsAreExactlyOne)
{
    EXPECT_FLOAT_EQ(morux::mixLevel(127, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(morux::mixLevel(127, 127, 127), 1.0f);
}

TEST(BusLevel, OneBusAlone)
{
    EXPECT_FLOAT_EQ(morux::busLevel(127, 0, Bus::A), 1.0f);
    EXPECT_FLOAT_EQ(morux::busLevel(127, 0, Bus::B), 0.0f);
    EXPECT_FLOAT_EQ(morux::busLevel(127, 127, Bus::B), 1.0f);
    // Side 64 leaves bus A 127 − 64 = 63 of 127.
    EXPECT_NEAR(morux::busLevel(127, 64, Bus::A), 63.0f / 127.0f, 1e-6f);
    EXPECT_NEAR(morux::busLevel(64, 127, Bus::B), 64.0f / 127.0f, 1e-6f);
}

// A new track's context already points at its own event and texture-rectangle storage, its level
// is 0, texture 1 is chosen and a sim call is pending.
TEST(Track, StartsSilentWithItsOwnContext)
{
    Track track(5);
    ChanData &context = track.context();
    EXPECT_EQ(context.ChanId, 5);
    EXPECT_EQ(context.mixVolume, 0.0f);
    EXPECT_EQ(context.msglen, 0);
    EXPECT_EQ(context.texid, 1);
    EXPECT_NE(context.msg, nullptr);
    EXPECT_NE(context.tdata, nullptr);
    EXPECT_EQ(track.previewFrames(), 2);
    EXPECT_TRUE(track.simPending());
    EXPECT_EQ(track.volume() + track.side() + track.crossfade(), 0);
}

TEST(Track, HoldsAtMost1024EventsAFrame)
{
    Track track(0);
    // MORU_MAX_EVENTS (1024) appends all succeed and are stored in order.
    for (int i = 0; i < MORU_MAX_EVENTS; ++i) ASSERT_TRUE(track.appendEvent(i));
    // The append past the limit fails, and msglen stays at the limit.
    EXPECT_FALSE(track.appendEvent(-1));
    EXPECT_EQ(track.context().msglen, MORU_MAX_EVENTS);
    EXPECT_EQ(track.context().msg[MORU_MAX_EVENTS - 1], MORU_MAX_EVENTS - 1);
    // After clearEvents the next event goes back to index 0.
    track.clearEvents();
    EXPECT_EQ(track.context().msglen, 0);
    EXPECT_TRUE(track.appendEvent(7));
    EXPECT_EQ(track.context().msg[0], 7);
}

// The 128 slots, one fake effect in slot 0 and tracks that use them.
class TrackRun : public testing::Test {
protected:
    // The fake effect goes into bank 0, subbank 0, so the scan must place it in slot 0.
    void SetUp() override
    {
        folder_.addModule(FAKE_EFFECT_PATH, "effect_bank000/subbank00/rec.so");
        // The scan's printed output is captured and thrown away so it does not clutter the test
        // log.
        testing::internal::CaptureStdout();
        effects_.addKind(std::make_unique<morux::NativeEffectKind>());
        effects_.scan(folder_.root(), {});
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(effects_.slot(0).loaded());
        // The same library is opened a second time only to reach fakeEffectCalls, which reports
        // every call the effect received.
        ASSERT_TRUE(recorder_.open(folder_.path("effect_bank000/subbank00/rec.so")));
        ASSERT_TRUE(recorder_.bind("fakeEffectCalls", calls_));
    }

    // Copies the fake effect's call record as it stands now. Earlier calls stay in it, so each
    // test reads the calls made since SetUp.
    std::vector<FakeEffectCall> calls() const
    {
        int count = 0;
        const FakeEffectCall *first = calls_(&count);
        return std::vector<FakeEffectCall>(first, first + count);
    }

    // Tracks look effects and textures up through these slot tables. Without them, run has nothing
    // to call.
    void attach(Track &track) { track.setTables(textures_.slots(), effects_.slots()); }

    morux_test::FixtureFolder folder_;
    morux::EffectBank effects_;
    morux::TextureBank textures_;
    morux::DynamicLibrary recorder_;
    FakeEffectCallsFn calls_ = nullptr;
};

TEST_F(TrackRun, ASilentTrackCallsNeitherSimNorDraw)
{
    Track track(0);
    attach(track);
    track.setVolume(127);
    // With crossfade 0, side 127 gives level 0 (the {127, 127, 0} row), so run makes neither call
    // and the sim stays pending.
    track.setSide(127);  // all on bus B while the crossfader is at A
    track.run();
    EXPECT_EQ(track.context().mixVolume, 0.0f);
    EXPECT_TRUE(track.simPending());
    EXPECT_TRUE(calls().empty());
}

// Each run calls sim then draw, 's' then 'd', so two tracks give four calls in track order, all at
// level 1.
TEST_F(TrackRun, TwoTracksOnOneEffectCallItInTrackOrder)
{
    Track first(0), second(1);
    for (Track *track : {&first, &second}) {
        attach(*track);
        track->setVolume(127);
        track->run();
        EXPECT_FALSE(track->simPending());
    }
    const std::vector<FakeEffectCall> made = calls();
    ASSERT_EQ(made.size(), 4u);
    const char kinds[] = {'s', 'd', 's', 'd'};
    const int channels[] = {0, 0, 1, 1};
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].kind, kinds[i]) << i;
        EXPECT_EQ(made[i].chanId, channels[i]) << i;
        EXPECT_FLOAT_EQ(made[i].mixVolume, 1.0f) << i;
    }
}

// Slot 9 holds no effect. The track is audible, but run calls nothing and the name shows as
// dashes.
TEST_F(TrackRun, AnEmptyEffectSlotDrawsNothing)
{
    Track track(0);
    attach(track);
    track.setEffect(9);
    track.setVolume(127);
    track.run();
    EXPECT_GT(track.context().mixVolume, 0.0f);
    EXPECT_TRUE(calls().empty());
    EXPECT_STREQ(track.effectName(), "--------");
}

// resetEffect needs no run: it makes one 'r' call carrying the track's channel id.
TEST_F(TrackRun, ResetEffectReachesTheTracksChannel)
{
    Track track(3);
    attach(track);
    track.resetEffect();
    const std::vector<FakeEffectCall> made = calls();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, 'r');
    EXPECT_EQ(made[0].chanId, 3);
}

// A texture change marks the new slot dirty even on a silent track (its
// previews must show it); the mix level of the last frame keeps an audible
// track's slot refreshing.
TEST_F(TrackRun, TouchesItsTextureWhileAudibleOrPreviewed)
{
    Track track(0);
    attach(track);
    track.setTexture(5);
    EXPECT_EQ(track.context().texid, 5);
    EXPECT_EQ(track.previewFrames(), 2);
    EXPECT_TRUE(textures_.slot(5).dirty());
    EXPECT_FALSE(textures_.slot(0).dirty());
}

// loadTextureRects copies each texture slot's rectangle into the context's tdata. The test checks
// the first, middle and last slots.
TEST_F(TrackRun, LoadsEverySlotsRectangle)
{
    Track track(0);
    attach(track);
    track.loadTextureRects();
    for (int j : {0, 64, 127}) {
        const MoruTexRect &rect = track.context().tdata[j];
        EXPECT_EQ(rect.smin, textures_.slot(j).smin());
        EXPECT_EQ(rect.tmax, textures_.slot(j).tmax());
    }
    // The reserved member is given as 99 but reads back as 0, so setTextureRect copies only the
    // four coordinates.
    track.setTextureRect(0, MoruTexRect{99, 0.25f, 0.125f, 0.75f, 0.875f});
    const MoruTexRect &feedback = track.context().tdata[0];
    EXPECT_EQ(feedback.reserved, 0);
    EXPECT_EQ(feedback.smin, 0.25f);
    EXPECT_EQ(feedback.tmin, 0.125f);
    EXPECT_EQ(feedback.smax, 0.75f);
    EXPECT_EQ(feedback.tmax, 0.875f);
}

}  // namespace

// posters: the fractions behind the poster, the scroll at up to 30 texture
// units per second with its snap wrap, and the tail after init and reset
// (channel 0's record at x86_64 offsets).
#include <gtest/gtest.h>

#include "effect_library.h"
#include "posters_channel.h"

namespace {

using namespace morux_test;

// Channel 0's record, read through the effect's own record type.
const posters::PostersTail &tail(const EffectLibrary &effect)
{
    // Reads channel 0's record through the posters' own record layout.
    return effect.channelZero<posters::Record>().tail;
}

struct ScrollCase {
    int speed;
    float perSecond;
};

TEST(PostersScroll, SpeedValuesRunFromMinus30ToPlus30UnitsPerSecond)
{
    // Speed is (value / 127 × 2 - 1) × 30 units per second, so 63 gives -30 / 127 = -0.23622 and
    // 64 gives +0.23622.
    const ScrollCase cases[] = {{0, -30.0f}, {127, 30.0f}, {63, -0.23622f}, {64, 0.23622f}};
    for (const ScrollCase &c : cases) {
        posters::Record r{};
        r.head.ParamVal[4] = static_cast<unsigned char>(c.speed);
        r.head.ParamVal[5] = static_cast<unsigned char>(c.speed);
        // speedX and speedY come from values 4 and 5 only after refreshFractions, which must run
        // before scroll.
        posters::refreshFractions(r);
        r.tail.offsetS = 0.5f;
        r.tail.offsetT = 0.5f;
        posters::scroll(r, 0.01f);
        EXPECT_NEAR(r.tail.offsetS, 0.5f + c.perSecond * 0.01f, 1e-5) << c.speed;
        EXPECT_NEAR(r.tail.offsetT, 0.5f + c.perSecond * 0.01f, 1e-5) << c.speed;
    }
}

TEST(PostersScroll, OffsetsSnapDroppingTheOvershoot)
{
    posters::Record r{};
    r.tail.speedX = 1.0f;  // +30 per second
    r.tail.speedY = 0.0f;  // -30 per second
    r.tail.offsetS = 0.9f;
    r.tail.offsetT = 0.1f;
    posters::scroll(r, 0.01f);  // 1.2 and -0.2
    EXPECT_EQ(r.tail.offsetS, 0.0f);
    EXPECT_EQ(r.tail.offsetT, 1.0f);
}

// The table counts the ten tail floats from centreX onwards. Value indexes 2 and 3 drive the
// sizes, 4 and 5 the speeds, and 6 and 7 the texture scales. Offsets 4 and 5 of the tail are
// driven by no value, and 127 gives exactly 1.
TEST(PostersFractions, EachValueDrivesItsOwnTailFloat)
{
    // Value index -> tail float index.
    const int tailOf[8] = {0, 1, 6, 7, 2, 3, 8, 9};
    for (int index = 0; index < 8; ++index) {
        posters::Record r{};
        r.head.ParamVal[index] = 127;
        posters::setFraction(r, index);
        const float *tail = &r.tail.centreX;
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(tail[n], n == tailOf[index] ? 1.0f : 0.0f) << index << " " << n;
    }
}

TEST(PostersLibrary, InitPlacesAFullSizePosterOnTheLowerLeftCornerScrollingDown)
{
    EffectLibrary effect("posters");
    ASSERT_TRUE(effect.bound());
    const struct {
        float posters::PostersTail::*field;
        float initial;
    } fields[] = {{&posters::PostersTail::centreX, 0.0f},   {&posters::PostersTail::centreY, 0.0f},
                  {&posters::PostersTail::speedX, 0.0f},    {&posters::PostersTail::speedY, 0.0f},
                  {&posters::PostersTail::offsetS, 0.0f},   {&posters::PostersTail::offsetT, 0.0f},
                  {&posters::PostersTail::sizeX, 1.0f},     {&posters::PostersTail::sizeY, 1.0f},
                  {&posters::PostersTail::texScaleX, 1.0f}, {&posters::PostersTail::texScaleY, 1.0f}};
    for (const auto &f : fields)
        EXPECT_EQ(tail(effect).*f.field, f.initial) << &f - fields;

    TrackContext track(0);
    // With the speed fractions at 0 the scroll is -30 units per second, so each sim moves the
    // offsets by -0.15.
    track.cd.frameTime = 0.005f;
    effect.sim(&track.cd);  // 0 - 0.15: below 0, snapped to 1
    EXPECT_EQ(tail(effect).offsetS, 1.0f);
    effect.sim(&track.cd);
    // 1 - 0.15 = 0.85.
    EXPECT_NEAR(tail(effect).offsetS, 0.85f, 1e-6);
    EXPECT_NEAR(tail(effect).offsetT, 0.85f, 1e-6);
}

TEST(PostersLibrary, ResetRestartsTheScrollAndRebuildsTheFractions)
{
    EffectLibrary effect("posters");
    ASSERT_TRUE(effect.bound());
    TrackContext track(0);
    track.cd.frameTime = 0.002f;
    // At frame time 0.002 the init speed moves the offset by -0.06. Controller 102 sets centreX,
    // 104 sets sizeX and 108 sets texScaleX.
    track.setEvents({controlChange(0, 102, 127), controlChange(0, 104, 64), controlChange(0, 108, 0)});
    effect.sim(&track.cd);
    EXPECT_EQ(tail(effect).centreX, 1.0f);
    EXPECT_NEAR(tail(effect).sizeX, 64.0f / 127.0f, 1e-6);
    EXPECT_EQ(tail(effect).texScaleX, 0.0f);
    EXPECT_EQ(tail(effect).offsetS, 1.0f) << "-0.06 snapped to 1";

    // Reset returns every checked tail float to its init value.
    effect.reset(&track.cd);
    EXPECT_EQ(tail(effect).centreX, 0.0f);
    EXPECT_EQ(tail(effect).offsetS, 0.0f);
    EXPECT_EQ(tail(effect).offsetT, 0.0f);
    EXPECT_EQ(tail(effect).sizeX, 1.0f);
    EXPECT_EQ(tail(effect).texScaleX, 1.0f);
}

}  // namespace

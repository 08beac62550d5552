// donut1: the torus mesh, the channel arithmetic (positions, spin rates and
// wraps) and the row through the staged library's exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "donut1_channel.h"
#include "effect_library.h"
#include "torus_mesh.h"

namespace {

using namespace morux_test;

TEST(TorusMesh, RadiiAndLandmarkVertices)
{
    const TorusMesh mesh(1.6f, 0.4f, 50, 24);
    ASSERT_EQ(mesh.rings(), 50);
    ASSERT_EQ(mesh.sides(), 24);
    // The inner minimum starts far above any radius and the outer maximum at zero, so the first
    // vertex replaces both.
    float inner = 100.0f, outer = 0.0f;
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 24; ++j) {
            const float *v = mesh.vertex(i, j);
            const float *n = mesh.normal(i, j);
            inner = std::min(inner, std::hypot(v[0], v[1]));
            outer = std::max(outer, std::hypot(v[0], v[1]));
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5);
            EXPECT_LE(std::fabs(v[2]), 0.4f + 1e-6f);
        }
    }
    EXPECT_NEAR(inner, 1.2f, 1e-5);
    EXPECT_NEAR(outer, 2.0f, 1e-5);
    EXPECT_NEAR(mesh.vertex(0, 0)[0], 2.0f, 1e-6);
    EXPECT_NEAR(mesh.vertex(0, 6)[0], 1.6f, 1e-5);  // a quarter round the tube
    EXPECT_NEAR(mesh.vertex(0, 6)[2], 0.4f, 1e-5);
    EXPECT_NEAR(mesh.vertex(25, 0)[0], -2.0f, 1e-5);  // half round the torus
}

// The side index is stepped by 1 / rings into s and the ring index by 1 / sides into t. So side 23
// gives s = 23 / 50 = 0.46, and ring 49 gives t = 49 / 24, past 1.
TEST(TorusMesh, TextureStepsAreSwappedBetweenTubeAndRing)
{
    const TorusMesh mesh(1.6f, 0.4f, 50, 24);
    EXPECT_EQ(mesh.texCoord(0, 0)[0], 0.0f);
    EXPECT_EQ(mesh.texCoord(0, 0)[1], 0.0f);
    EXPECT_FLOAT_EQ(mesh.texCoord(7, 1)[0], 1.0f / 50);
    EXPECT_FLOAT_EQ(mesh.texCoord(1, 7)[1], 1.0f / 24);
    EXPECT_NEAR(mesh.texCoord(3, 23)[0], 0.46f, 1e-5);
    EXPECT_NEAR(mesh.texCoord(49, 0)[1], 49.0f / 24, 1e-5);
}

// Every value byte is 63, the middle of 0 to 127, and the tail is as donut1::resetTail leaves it.
donut1::Record freshChannel()
{
    return morux_test::recordAtValues63<donut1::Record>(donut1::resetTail);
}

TEST(Donut1Channel, ValuesSetTheirFractionsAtOnce)
{
    struct Case {
        int index, value;
        // This pointer to a member picks which tail field the case reads, so one loop checks all
        // six value-to-fraction mappings.
        float donut1::Donut1Tail::*field;
        float expected;
    };
    using T = donut1::Donut1Tail;
    // A value maps to value / 127: 63 gives 0.496063, 127 gives 1 and 0 gives 0.
    const Case cases[] = {
        {0, 63, &T::positionX, 0.496063f}, {1, 127, &T::positionY, 1.0f}, {4, 0, &T::scaleH, 0.0f},
        {5, 127, &T::scaleV, 1.0f},        {6, 63, &T::texScaleX, 0.496063f}, {7, 0, &T::texScaleY, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        donut1::Record r = freshChannel();
        r.head.ParamVal[c.index] = static_cast<unsigned char>(c.value);
        donut1::controlArrived(r, c.index);
        EXPECT_NEAR(r.tail.*c.field, c.expected, 1e-6);
    }
    // "Rot" values only store their byte.
    donut1::Record r = freshChannel();
    r.head.ParamVal[2] = 0;
    donut1::controlArrived(r, 2);
    EXPECT_EQ(r.tail.angleX, 0.0f);
}

// Rate is (value - 63) / 63 * 120 degrees a second, so 127 gives 121.905. Value 0 gives -120:
// starting at 10 that is -110, wrapped to 250. Starting at 300, 421.905 wraps to 61.905.
TEST(Donut1Channel, SpinRatesAndWraps)
{
    struct Case {
        int value;
        float start, seconds, expected;
    };
    const Case cases[] = {
        {127, 0.0f, 1.0f, 121.905f},
        {63, 42.0f, 1.0f, 42.0f},
        {0, 10.0f, 1.0f, 250.0f},  // below 0 wraps to just under 360
        {127, 300.0f, 1.0f, 61.905f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.start);
        donut1::Record r = freshChannel();
        r.head.ParamVal[2] = static_cast<unsigned char>(c.value);
        r.head.ParamVal[3] = static_cast<unsigned char>(c.value);
        r.tail.angleX = c.start;
        r.tail.angleY = c.start;
        donut1::spin(r, c.seconds);
        EXPECT_NEAR(r.tail.angleX, c.expected, 1e-3);
        EXPECT_NEAR(r.tail.angleY, c.expected, 1e-3);
    }
    // Sixty steps of 1/60 second must sum to the one-second result, so the spin integrates
    // linearly over frame time.
    donut1::Record r = freshChannel();
    r.head.ParamVal[2] = 127;
    for (int frame = 0; frame < 60; ++frame) donut1::spin(r, 1.0f / 60);
    EXPECT_NEAR(r.tail.angleX, 121.905f, 1e-3);
}

TEST(Donut1Library, RowNamesValuesRoutesAndReset)
{
    EffectLibrary donut("donut1");
    ASSERT_TRUE(donut.bound());
    // Only eight names are given, and the null entries expect the library's default name.
    const char *names[16] = {"Layout H", "Layout V", "Rot  H", "Rot  V", "Scale  H", "Scale  V", "Tex Scale  X",
                             "Tex Scale  Y"};
    for (int k = 0; k < 16; ++k) {
        EXPECT_STREQ(donut.getParamName(k), names[k] ? names[k] : "*parameter name") << k;
        EXPECT_EQ(donut.getParamVal(0, k), k < 8 ? 63 : 0) << k;
    }
    TrackContext track(1);
    // Controllers 102 to 109 reach parameters 0 to 7 of the message's channel, 6, not the track's
    // channel 1. Controller 110 falls past the row, so parameters 8 to 15 stay 0.
    track.setEvents({controlChange(6, 102, 11), controlChange(6, 109, 12), controlChange(6, 110, 13)});
    donut.sim(&track.cd);
    EXPECT_EQ(donut.getParamVal(6, 0), 11);
    EXPECT_EQ(donut.getParamVal(6, 7), 12);
    EXPECT_EQ(donut.getParamVal(1, 0), 63);
    for (int k = 8; k < 16; ++k) EXPECT_EQ(donut.getParamVal(6, k), 0) << k;
    TrackContext six(6);
    // Reset through channel 6's context sets all sixteen of that channel's values to 63, including
    // the eight that init left at 0. Channel 1's row is not touched.
    donut.reset(&six.cd);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(donut.getParamVal(6, k), 63) << k;
    EXPECT_EQ(donut.getParamVal(1, 8), 0);
}

}  // namespace

// swirl: a disc cut out of the picture, its 47 rings each turned by its own
// angle; the twist swings back and forth once every eight beats. The picture
// can be scaled ("T Scale X", "T Scale Y") and turned ("T Rot") in the disc.
#include <GL/gl.h>

#include "effect_frame.h"
#include "ring_grid.h"
#include "swirl_tail.h"

namespace {

using namespace morux_effect;

// Slots 0 to 2 set the picture's scale and turn; slots 8 and 9 shape the twist.
constexpr NamedParam kNames[] = {
    {0, "T Scale X"}, {1, "T Scale Y"}, {2, "T Rot"}, {8, "Twist Phase "}, {9, "Twist Scale"},
};
// Ring i has radius i / 47, so row 0 is the centre point and row 47 the rim at radius 1.
constexpr int kRows = 48;
constexpr int kBeatsPerCycle = 8;
constexpr float kRingStep = 1.0f / 47.0f;
constexpr float kColumnStep = 1.0f / 36.0f;
constexpr double kDegreesPerCall = 10.0;
constexpr double kMaxTwistTurns = 3.0;

struct Swirl : EffectBase<swirl::SwirlTail> {
    static constexpr EffectRow row = {
        16,
        "Not Avalable",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kRingGridControllers,
        {Projection::Ortho, -0.8f, 0.8f, -0.6f, 0.6f, -1.0f, 10.0f},
        StateSetup::None,
        true,
    };

    static void initRecord(Record &r)
    {
        resetPicture(r);
        // Each record holds its own two 48-row arrays. simulate and drawGeometry read them, so
        // initRecord must run first.
        r.tail.texGrid = new TexRow[kRows];
        r.tail.vertexGrid = new VertexRow[kRows];
        const RingTables &tables = ringTables();
        for (int i = 0; i < kRows; ++i) {
            const float radius = ringRadius(i);
            // The vertex grid is fixed here for good. These texture values last only until the
            // first simulate rewrites them.
            for (int j = 0; j < kRingPoints; ++j) {
                const float *point = tables.ringTable[j];
                for (int axis = 0; axis < 3; ++axis)
                    r.tail.vertexGrid[i][j][axis] = radius * point[axis];
                r.tail.texGrid[i][j][0] = radius * point[0];
                r.tail.texGrid[i][j][1] = radius * point[1];
            }
        }
    }

    // Restores the defaults as tube1 and tube3d do.
    static void resetRecord(Record &r)
    {
        restoreInitialValues(r.head, row);
        // The grids are left as they are; only the head and the picture transform are restored.
        resetPicture(r);
    }

    static void controlArrived(Record &r, int index)
    {
        scaleTextureOnArrival(r.head.ParamVal, index, r.tail.texScaleS, r.tail.texScaleT);
    }

    static void simulate(Record &r, const ChanData &cd)
    {
        const RingTables &tables = ringTables();
        // The phase runs through one cycle every eight beats and is read as a sine. The amplitude
        // scales with (slot 9 - 63), so 63 gives no twist and values on either side twist opposite
        // ways.
        const float phase = tempoPhase(cd.time, cd.bpm, cd.beatPeriod, kBeatsPerCycle);
        const float wave = tables.sineTable[phaseIndex(phase)];
        const float amp = static_cast<float>(kMaxTwistTurns * r127 * (r.head.ParamVal[9] - 63) * 2.0 * wave);
        const MoruTexRect &rect = pictureRect(cd);
        const double width = static_cast<double>(rect.smax) - rect.smin;
        const double height = static_cast<double>(rect.tmax) - rect.tmin;
        for (int i = 0; i < kRows; ++i) {
            const double radius = ringRadius(i);
            // Where ring i falls along the cosine table: slot 8 sets how far the cosine advances
            // from the centre to the rim, giving each ring its share of the twist.
            const int k1 = tableIndex(static_cast<double>(i) * kRingStep * r127 * r.head.ParamVal[8] * kTableSize);
            const double twist = static_cast<double>(amp) * tables.cosineTable[k1];
            for (int j = 0; j < kRingPoints; ++j) {
                const float turns = static_cast<float>(j * static_cast<double>(kColumnStep) + twist);
                // Adding 100 table lengths keeps the argument positive for twists down to -100
                // turns, so truncation acts as a floor. Example: a twist of -0.5 turns gives 99.5
                // table lengths, which masks to the entry for +0.5 turns.
                const int k2 = tableIndex(turns * static_cast<double>(kTableSize) + 100.0 * kTableSize);
                // The ring point's unit circle is scaled to half the rectangle's width and height
                // and centred in it. The rim, at radius 1, touches the rectangle's edges.
                r.tail.texGrid[i][j][0] =
                    static_cast<float>(rect.smin + width * 0.5 * (radius * tables.cosineTable[k2] + 1.0));
                r.tail.texGrid[i][j][1] =
                    static_cast<float>(rect.tmin + height * 0.5 * (radius * tables.sineTable[k2] + 1.0));
            }
        }
        // Per call, not per second.
        r.tail.texAngle = angleWrap(
            static_cast<float>(r.tail.texAngle + (r.head.ParamVal[2] - 63) * kDegreesPerCall * r63));
    }

    // Scale and turn about the texture's centre.
    static void textureTransform(const Record &r, const ChanData &)
    {
        // Texture coordinates take these calls in reverse: shift by -0.5, turn, scale, shift back.
        // The centre (0.5, 0.5) stays fixed, and the scale acts along s and t after the turn.
        glTranslatef(0.5f, 0.5f, 0.0f);
        glScalef(r.tail.texScaleS, r.tail.texScaleT, 1.0f);
        glRotatef(r.tail.texAngle, 0.0f, 0.0f, 1.0f);
        glTranslatef(-0.5f, -0.5f, 0.0f);
    }

    static void drawGeometry(const Record &r, const ChanData &)
    {
        drawRingStrips(r.tail.texGrid, r.tail.vertexGrid, kRows);
    }

private:
    static float ringRadius(int i) { return static_cast<float>(i) * kRingStep; }

    // trunc(x) mod 1024; the masking keeps any value inside the tables.
    static int tableIndex(double x) { return static_cast<int>(x) & (kTableSize - 1); }

    static void resetPicture(Record &r)
    {
        r.tail.texScaleS = 1.0f;
        r.tail.texScaleT = 1.0f;
        r.tail.texAngle = 0.0f;
    }
};

// The tail holds two pointers, so the record's size depends on the pointer width.
static_assert(sizeof(Swirl::Record) == (sizeof(void *) == 4 ? 1640 : 1656), "swirl's record size");

}  // namespace

MORUX_EFFECT(Swirl)

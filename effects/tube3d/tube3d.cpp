// tube3d: the inside of a long cone lined with the picture, seen in
// perspective from its mouth; scrolled around ("Speed ") and along
// ("Rotation"), scaled by "TexScale X" and "TexScale Y".
#include <GL/gl.h>

#include "tube_effect.h"

namespace {

using namespace morux_effect;

constexpr NamedParam kNames[] = {{0, "TexScale X"}, {1, "TexScale Y"}, {8, "Speed "}, {9, "Rotation"}};

struct Tube3d : TubeEffect<Tube3d> {
    static constexpr EffectRow row = {
        16,
        "*Not Avalable",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kRingGridControllers,
        {Projection::Frustum, -0.8f, 0.8f, -0.6f, 0.6f, 1.0f, 1000.0f},
        StateSetup::DepthOff,
        true,
    };

    // Row 0 a ring of radius 10 at z = 0, row 9 the tip at z = -1000.
    static void placeGridPoint(int j, int k, float *position)
    {
        const float ninth = 1.0f / 9.0f;
        const float radius = 10.0f * ninth * static_cast<float>(9 - j);
        const float *point = ringTables().ringTable[k];
        position[0] = radius * point[0];
        position[1] = radius * point[1];
        position[2] = -1000.0f * ninth * static_cast<float>(j);
    }

    static void controlArrived(Record &r, int index)
    {
        scaleTextureOnArrival(r.head.ParamVal, index, r.tail.texScaleS, r.tail.texScaleT);
    }

    static void simulate(Record &r, const ChanData &cd)
    {
        scrollTube(r.tail, r.head.ParamVal[8], r.head.ParamVal[9], cd.frameTime);
    }

    static void modelTransform(const Record &) { glTranslatef(0.0f, 0.0f, -1.0f); }

    // The only effect that turns depth testing and writing back on.
    static void drawGeometry(const Record &r, const ChanData &cd)
    {
        TubeEffect::drawGeometry(r, cd);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
};

static_assert(sizeof(Tube3d::Record) == (sizeof(void *) == 4 ? 1656 : 1672), "tube3d's record size");

}  // namespace

MORUX_EFFECT(Tube3d)

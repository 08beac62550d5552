// tube1: the view down an endless tunnel. A flat disc of nine rings reaching
// the corners of the view, the texture wrapped once around it and stretched
// from the centre to the rim, scrolled around ("T Speed") and outward ("R Speed").
#include "tube_effect.h"

namespace {

using namespace morux_effect;

constexpr NamedParam kNames[] = {{0, "T Speed"}, {1, "R Speed"}};

struct Tube1 : TubeEffect<Tube1> {
    static constexpr EffectRow row = {
        16,
        "*Not Avalable",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kRingGridControllers,
        {Projection::Ortho, -0.8f, 0.8f, -0.6f, 0.6f, -1.0f, 10.0f},
        StateSetup::None,
        true,
    };

    // Ring j at radius j / 9 in the plane z = 0.
    static void placeGridPoint(int j, int k, float *position)
    {
        const float radius = static_cast<float>(j) * (1.0f / 9.0f);
        const float *point = ringTables().ringTable[k];
        for (int axis = 0; axis < 3; ++axis)
            position[axis] = radius * point[axis];
    }

    static void simulate(Record &r, const ChanData &cd)
    {
        scrollTube(r.tail, r.head.ParamVal[0], r.head.ParamVal[1], cd.frameTime);
    }
};

static_assert(sizeof(Tube1::Record) == (sizeof(void *) == 4 ? 1656 : 1672), "tube1's record size");

}  // namespace

MORUX_EFFECT(Tube1)

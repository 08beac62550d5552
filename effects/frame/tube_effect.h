// What tube1 and tube3d share: the 10 x 37 grid on the surface the effect
// places (Effect::placeGridPoint), the two scroll offsets, the texture matrix,
// the strips and the reset to the row's values.
#pragma once

#include "effect_frame.h"
#include "ring_grid.h"

namespace morux_effect {

template <typename Effect>
struct TubeEffect : EffectBase<TubeTail> {
    static void initRecord(Record &r)
    {
        resetTubeMotion(r.tail);
        buildTubeGrid(r.tail, Effect::placeGridPoint);
    }

    static void resetRecord(Record &r)
    {
        restoreInitialValues(r.head, Effect::row);
        resetTubeMotion(r.tail);
    }

    static void textureTransform(const Record &r, const ChanData &) { tubeTextureTransform(r.tail); }

    static void drawGeometry(const Record &r, const ChanData &)
    {
        drawRingStrips(r.tail.texGrid, r.tail.vertexGrid, TubeTail::kRows);
    }
};

}  // namespace morux_effect

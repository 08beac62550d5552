// swirl's record tail. A header of its own so that tests read the record by
// name, not by byte offset.
#pragma once

#include "param_block.h"
#include "ring_grid.h"

namespace swirl {

struct SwirlTail {
    morux_effect::TexRow *texGrid;  // 48 rows, rewritten by every sim
    morux_effect::VertexRow *vertexGrid;
    float texScaleS;
    float texScaleT;
    float texAngle;  // degrees, in [0, 360]
};

using Record = morux_effect::ParamBlock<SwirlTail>;

}  // namespace swirl

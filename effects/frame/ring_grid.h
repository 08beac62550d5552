// Grids of rings for the ring-grid effects (tube1, swirl, tube3d): every grid
// is rows of 37 points around, point 36 on point 0, drawn as one triangle strip
// per ring.
#pragma once

#include "control_decoding.h"
#include "ring_tables.h"

namespace morux_effect {

// The controllers of tube1, swirl and tube3d: parameters 0, 1, 2, 8, 9
// (controllers 102, 103, 104, 110, 111) into ParamVal 0, 1, 2, 8, 9 of w[ChanId].
inline constexpr ControllerRoute kRingGridControllers[] = {
    paramRoute(0, RecordTarget::ChanId), paramRoute(1, RecordTarget::ChanId), paramRoute(2, RecordTarget::ChanId),
    paramRoute(8, RecordTarget::ChanId), paramRoute(9, RecordTarget::ChanId),
};

using TexRow = float[kRingPoints][2];
using VertexRow = float[kRingPoints][3];

// Rings 0 .. rows - 2, each strip from the outer row j + 1 to the inner row j,
// texture coordinate before position.
void drawRingStrips(const TexRow *texGrid, const VertexRow *vertexGrid, int rows);

// The tail shared by tube1 and tube3d: a 10 x 37 grid scrolled by two offsets.
struct TubeTail {
    static constexpr int kRows = 10;
    TexRow *texGrid;
    VertexRow *vertexGrid;
    float texScaleS;
    float texScaleT;
    float unused;          // tail slot 4, never read
    float clearedSlots[2]; // tail slots 5 and 6: zeroed by init and reset, never read
    float scrollS;         // texture offset around the tube, in [0, 1]
    float scrollT;         // texture offset along the tube, in [0, 1]
};

// Texture coordinates (k / 36, j / 9) of every point; positions from place(j, k).
void buildTubeGrid(TubeTail &tail, void (*place)(int j, int k, float *position));
// Scales 1.0, tail slots 5 to 8 (the two scroll offsets among them) 0.
void resetTubeMotion(TubeTail &tail);
// One frame at rates (v - 63) for 3 texture lengths per second, snap-wrapped.
void scrollTube(TubeTail &tail, int speedS, int speedT, float frameTime);
// swirl and tube3d: a control change on "X"/"Y" (index 0 or 1) sets the
// matching texture scale at once.
void scaleTextureOnArrival(const unsigned char *paramVal, int index, float &texScaleS, float &texScaleT);
// Texture matrix: translate by the offsets, then scale.
void tubeTextureTransform(const TubeTail &tail);

}  // namespace morux_effect

// The drawing frame shared by the widgets, the panels and the text panels:
// a unit (or cell-sized) orthographic projection over whatever viewport is set.
#pragma once

#include "unit_projection.h"

namespace morux {

// Depth writes and depth test off, unit projection pushed.
void enterOverlay();
// Matrices popped; depth writes, depth test, blending and texturing on.
void leaveOverlay();
// One quad over the unit square: (s0, t0) at (0, 0) ... (s0, t1) at (0, 1).
void drawTexturedQuad(float s0, float s1, float t0, float t1);

}  // namespace morux

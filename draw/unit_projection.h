// The orthographic drawing frame of previews, widgets and text panels: a
// projection over whatever viewport is set, with an identity model-view.
#pragma once

namespace morux {

// Saves the matrix mode, pushes the projection (ortho 0..right, 0..top, -1..1)
// and an identity model-view, then restores the matrix mode.
void pushOrthoFrame(double right, double top);
// Pops both matrices pushed by pushOrthoFrame, keeping the matrix mode.
void popOrthoFrame();

// For the life of the object: the unit frame, 0 to 1 on both axes.
class UnitProjection {
public:
    UnitProjection() { pushOrthoFrame(1.0, 1.0); }
    ~UnitProjection() { popOrthoFrame(); }
    UnitProjection(const UnitProjection &) = delete;
    UnitProjection &operator=(const UnitProjection &) = delete;
};

}  // namespace morux

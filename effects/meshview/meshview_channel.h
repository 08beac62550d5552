// meshview's GL-free part: the per-channel record, what a control change and
// one frame do to it, and the loading of the mesh folder.
#pragma once

#include <cstdint>

#include "obj_loader.h"
#include "param_block.h"

namespace meshview {

inline constexpr int MAX_OBJ = 128;
// Relative to the working directory; every "*.obj" in it is loaded at init.
inline constexpr const char *kMeshFolder = "effect_data/meshview";

struct MeshviewTail {
    float point[3];   // position x, y and distance z
    float rot[3];     // degrees about y, x and z, in this order
    float scale[3];
    float radius[2];  // never used
    float speed[2];   // never used
    float tpoint[2];  // set, never drawn
    float tscale[2];  // set, never drawn
    int32_t objid;    // the mesh this channel shows
};

using objloaderWork = morux_effect::ParamBlock<MeshviewTail>;
static_assert(sizeof(objloaderWork) == 1692, "meshview's record is 1692 bytes");
static_assert(morux_effect::hasFrameLayout<MeshviewTail>(), "the tail follows the head");

// Position, rotation, scale and mesh choice at their defaults.
void resetTail(MeshviewTail &tail);
// Values 0 to 7 at 63, 8 to 15 at 0, the tail at its defaults.
void resetChannel(objloaderWork &r);
// Value byte `index` was just stored: derives its field (position, scale, mesh).
void controlArrived(objloaderWork &r, int index, int numObjs);
// One frame of turning: "Rot" values are rates of 120 degrees per second.
void turn(objloaderWork &r, float frameTime);

// Loads every "*.obj" of the folder (lower-case suffix, byte order, at most
// MAX_OBJ) into objloader; answers how many were loaded.
int loadMeshFolder(const char *folder, moruObjLoader *(&objloader)[MAX_OBJ]);

}  // namespace meshview

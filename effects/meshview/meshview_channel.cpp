/*
 * Keeps a meshview channel's tail in step with its value bytes. controlArrived turns each stored
 * byte into a position, scale or mesh choice. turn advances the three angles every frame from
 * bytes 3 to 5, and the reset functions restore the starting state. loadMeshFolder creates one
 * loader per .obj file, giving the mesh count that bounds the choice.
 */
#include "meshview_channel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "files_in_path.h"
#include "path_join.h"
#include "value_conventions.h"

namespace meshview {

using morux_effect::r127;

namespace {

constexpr int kFirstScale = 6;
constexpr int kObjIdParam = 15;

// 10 x 1/127 x v: 0 to 10.
float tenths(unsigned char v)
{
    return static_cast<float>(10.0 * static_cast<double>(r127) * v);
}

}  // namespace

void resetTail(MeshviewTail &tail)
{
    std::fill(std::begin(tail.point), std::end(tail.point), 0.0f);
    std::fill(std::begin(tail.rot), std::end(tail.rot), 0.0f);
    std::fill(std::begin(tail.scale), std::end(tail.scale), 1.0f);
    std::fill(std::begin(tail.tpoint), std::end(tail.tpoint), 0.0f);
    std::fill(std::begin(tail.tscale), std::end(tail.tscale), 1.0f);
    tail.objid = 0;
}

void resetChannel(objloaderWork &r)
{
    std::fill(std::begin(r.head.ParamVal), std::end(r.head.ParamVal), 0);
    // After zeroing all sixteen bytes, bytes 0 to 7 go back to 63, where rate gives standstill.
    std::fill(r.head.ParamVal, r.head.ParamVal + 8, 63);
    resetTail(r.tail);
}

void controlArrived(objloaderWork &r, int index, int numObjs)
{
    unsigned char &value = r.head.ParamVal[index];
    switch (index) {
    case 0:
    case 1:
        r.tail.point[index] = morux_effect::fraction(value);
        break;
    case 2:
        r.tail.point[2] = tenths(value);
        break;
    case kFirstScale:
    case kFirstScale + 1:
    case kFirstScale + 2:
        r.tail.scale[index - kFirstScale] = tenths(value);
        break;
    case kObjIdParam:
        // The value is clamped to the loaded meshes and written back into the byte, so getParamVal
        // reports the mesh in use; with 3 meshes, value 9 becomes 2.
        r.tail.objid = std::max(0, std::min<int32_t>(value, numObjs - 1));
        value = static_cast<unsigned char>(r.tail.objid);
        break;
    default:
        break;
    }
}

void turn(objloaderWork &r, float frameTime)
{
    for (int j = 0; j < 3; ++j) {
        // Example: byte 126 at frameTime 0.01 turns 120 x 0.01 = 1.2 degrees per frame, wrapped by
        // angleWrap.
        const double step = morux_effect::rate(r.head.ParamVal[3 + j], 120.0, frameTime);
        r.tail.rot[j] = morux_effect::angleWrap(static_cast<float>(r.tail.rot[j] + step));
    }
}

int loadMeshFolder(const char *folder, moruObjLoader *(&objloader)[MAX_OBJ])
{
    const morux::FilesInPath listing(morux::pathJoin(folder, "*.obj"));
    int numObjs = 0;
    for (const std::string &name : listing.names()) {
        // The listing is filtered again by suffix; a bare ".obj" name is skipped.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".obj") != 0) continue;
        // At most MAX_OBJ loaders are created; further files are ignored.
        if (numObjs > MAX_OBJ - 1) break;
        const std::string path = morux::pathJoin(folder, name);
        std::printf("OBJ file load %s\n", path.c_str());
        objloader[numObjs++] = new moruObjLoader(path.c_str());
    }
    return numObjs;
}

}  // namespace meshview

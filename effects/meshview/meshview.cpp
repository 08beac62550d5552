// meshview: the track's picture as the texture of a mesh from the mesh folder,
// placed, turned and scaled by each channel in a perspective view.
#include <GL/gl.h>

#include "effect_frame.h"
#include "meshview_channel.h"

namespace {

using namespace morux_effect;
using meshview::MeshviewTail;

moruObjLoader *objloader[meshview::MAX_OBJ];
int numObjs = 0;

constexpr NamedParam kNames[] = {
    {0, "Position X"}, {1, "Position Y"}, {2, "Position Z"}, {3, "Rot  Z"},   {4, "Rot  X"},
    {5, "Rot  Y"},     {6, "Scale  X"},   {7, "Scale  V"},   {8, "Scale  V"}, {15, "OBJ id"},
};
constexpr ControllerRoute kControllers[] = {
    paramRoute(0, RecordTarget::MessageChannel), paramRoute(1, RecordTarget::MessageChannel),
    paramRoute(2, RecordTarget::MessageChannel), paramRoute(3, RecordTarget::MessageChannel),
    paramRoute(4, RecordTarget::MessageChannel), paramRoute(5, RecordTarget::MessageChannel),
    paramRoute(6, RecordTarget::MessageChannel), paramRoute(7, RecordTarget::MessageChannel),
    paramRoute(8, RecordTarget::MessageChannel), paramRoute(15, RecordTarget::MessageChannel),
};

struct Meshview : EffectBase<MeshviewTail> {
    // Not const: without a mesh the effect listens to nothing.
    static EffectRow row;

    static void initStatics()
    {
        numObjs = meshview::loadMeshFolder(meshview::kMeshFolder, objloader);
        if (numObjs == 0) row.controllers = Table<ControllerRoute>();
    }

    static void initRecord(Record &r) { meshview::resetTail(r.tail); }
    static void resetRecord(Record &r) { meshview::resetChannel(r); }
    static void controlArrived(Record &r, int index) { meshview::controlArrived(r, index, numObjs); }

    static void simulate(Record &r, const ChanData &cd)
    {
        if (numObjs > 0) meshview::turn(r, cd.frameTime);
    }

    // Without a mesh draw makes no GL call at all.
    static bool drawsAnything() { return numObjs > 0; }

    static void modelTransform(const Record &r)
    {
        const MeshviewTail &t = r.tail;
        glTranslatef(t.point[0], t.point[1], -t.point[2]);
        glRotatef(t.rot[0], 0.0f, 1.0f, 0.0f);
        glRotatef(t.rot[1], 1.0f, 0.0f, 0.0f);
        glRotatef(t.rot[2], 0.0f, 0.0f, 1.0f);
        glScalef(t.scale[0], t.scale[1], t.scale[2]);
    }

    // The mesh's texture coordinates 0 to 1 cover the track's picture exactly.
    static void textureTransform(const Record &, const ChanData &cd)
    {
        const MoruTexRect &rect = pictureRect(cd);
        glTranslatef(rect.smin, rect.tmin, 0.0f);
        glScalef(rect.smax - rect.smin, rect.tmax - rect.tmin, 1.0f);
    }

    static void drawGeometry(const Record &r, const ChanData &) { objloader[r.tail.objid]->drawG(); }
};

EffectRow Meshview::row = {
    16,
    "*parameter name",
    {63, 63, 63, 63, 63, 63, 63, 63},
    kNames,
    kControllers,
    {Projection::Frustum, -0.65f, 0.65f, -0.5f, 0.5f, 1.0f, 100.0f},
    StateSetup::Full,
    false,
};

}  // namespace

MORUX_EFFECT(Meshview)

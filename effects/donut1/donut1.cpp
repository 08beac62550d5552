// donut1: the track's picture wrapped around a torus in front of the viewer,
// placed by two values and spun about two axes at rates set by two more.
#include <GL/gl.h>

#include <algorithm>

#include "donut1_channel.h"
#include "effect_frame.h"
#include "torus_mesh.h"

namespace {

using namespace morux_effect;
using donut1::Donut1Tail;

// One torus per channel, chosen by cd.ChanId in drawGeometry. The slots are null until initStatics
// fills them.
TorusMesh *meshes[kChannelCount];

// Value bytes 0 to 7. The channel code reads 0, 1 and 4 to 7 as fractions, and 2 and 3 as spin
// rates.
constexpr NamedParam kNames[] = {
    {0, "Layout H"}, {1, "Layout V"}, {2, "Rot  H"},       {3, "Rot  V"},
    {4, "Scale  H"}, {5, "Scale  V"}, {6, "Tex Scale  X"}, {7, "Tex Scale  Y"},
};
// All eight values are routed to the record of the message's channel.
constexpr ControllerRoute kControllers[] = {
    paramRoute(0, RecordTarget::MessageChannel), paramRoute(1, RecordTarget::MessageChannel),
    paramRoute(2, RecordTarget::MessageChannel), paramRoute(3, RecordTarget::MessageChannel),
    paramRoute(4, RecordTarget::MessageChannel), paramRoute(5, RecordTarget::MessageChannel),
    paramRoute(6, RecordTarget::MessageChannel), paramRoute(7, RecordTarget::MessageChannel),
};

struct Donut1 : EffectBase<Donut1Tail> {
    // The eight defaults of 63 match the value that resetRecord fills in.
    static constexpr EffectRow row = {
        16,
        "*parameter name",
        {63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kControllers,
        {Projection::Frustum, -1.3f, 1.3f, -1.0f, 1.0f, 1.0f, 100.0f},
        StateSetup::Full,
        false,
    };

    static void initStatics()
    {
        // Major radius 1.6, tube radius 0.4, 50 rings by 24 sides: 1200 vertices per mesh.
        for (TorusMesh *&mesh : meshes) mesh = new TorusMesh(1.6f, 0.4f, 50, 24);
    }

    static void initRecord(Record &r) { donut1::resetTail(r.tail); }

    static void resetRecord(Record &r)
    {
        // Every value byte goes back to 63, not only the eight named ones.
        std::fill(std::begin(r.head.ParamVal), std::end(r.head.ParamVal), 63);
        donut1::resetTail(r.tail);
    }

    static void controlArrived(Record &r, int index) { donut1::controlArrived(r, index); }
    static void simulate(Record &r, const ChanData &cd) { donut1::spin(r, cd.frameTime); }

    static void modelTransform(const Record &r)
    {
        // OpenGL applies the last transform given first. So the mesh is turned about x, then about
        // y, then moved to (positionX, positionY, -3).
        glTranslatef(r.tail.positionX, r.tail.positionY, -3.0f);
        glRotatef(r.tail.angleY, 0.0f, 1.0f, 0.0f);
        glRotatef(r.tail.angleX, 1.0f, 0.0f, 0.0f);
    }

    static void drawGeometry(const Record &, const ChanData &cd) { meshes[cd.ChanId]->draw(); }
};

}  // namespace

MORUX_EFFECT(Donut1)

// drift: the track's picture bent by a flowing field of two poles that circle
// the middle of the view; texture coordinates come from two object-linear
// planes whose tilt lets the pushed depth show.
#include <GL/gl.h>

#include <algorithm>

#include "drift_channel.h"
#include "effect_frame.h"
#include "moru_flo.h"

namespace {

using namespace morux_effect;
using drift::DriftTail;

constexpr int kFlowColumns = 96;
constexpr int kFlowRows = 72;

moruFlo *flows[kChannelCount];
// A "Sing" control change of this sim sets the drawing track's orbit once the
// decoding is over (it always writes into the drawing track's record).
bool orbitChanged = false;

constexpr NamedParam kNames[] = {
    {0, "TexScale H"}, {1, "TexScale V"}, {2, "TexTrans H"}, {3, "TexTrans V"},
    {4, "TexRot   H"}, {5, "TexRot   V"}, {8, "Sing     A"}, {9, "Sing     R"},
};
constexpr ControllerRoute kControllers[] = {
    paramRoute(0, RecordTarget::MessageChannel), paramRoute(1, RecordTarget::MessageChannel),
    paramRoute(2, RecordTarget::MessageChannel), paramRoute(3, RecordTarget::MessageChannel),
    paramRoute(4, RecordTarget::MessageChannel), paramRoute(5, RecordTarget::MessageChannel),
    paramRoute(8, RecordTarget::ChanId),         paramRoute(9, RecordTarget::ChanId),
};

struct Drift : EffectBase<DriftTail> {
    static constexpr EffectRow row = {
        16,
        "*parameter name",
        {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
        kNames,
        kControllers,
        {Projection::Ortho, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},
        StateSetup::Full,
        false,
    };

    static void initStatics()
    {
        for (moruFlo *&flow : flows) flow = new moruFlo(kFlowColumns, kFlowRows);
    }

    static void initRecord(Record &r) { drift::resetTail(r.tail); }

    static void resetRecord(Record &r)
    {
        std::fill(std::begin(r.head.ParamVal), std::end(r.head.ParamVal), 63);
        drift::resetTail(r.tail);
    }

    static void controlArrived(Record &r, int index)
    {
        drift::controlArrived(r, index);
        orbitChanged = orbitChanged || drift::setsOrbit(index);
    }

    static void simulate(Record &r, const ChanData &cd)
    {
        moruFlo &flow = *flows[cd.ChanId];
        if (orbitChanged) {
            flow.setSeed(drift::orbitSize(r), drift::orbitStep(r));
            orbitChanged = false;
        }
        drift::advance(r, cd.frameTime);
        flow.sim();
    }

    static void textureTransform(const Record &r, const ChanData &)
    {
        glTranslatef(r.tail.offsetS, r.tail.offsetT, 1.0f);
        glScalef(r.tail.scaleS, r.tail.scaleT, 1.0f);
    }

    static void drawGeometry(const Record &r, const ChanData &cd)
    {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, r.tail.planeS);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, r.tail.planeT);
        flows[cd.ChanId]->draw();
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
};

}  // namespace

MORUX_EFFECT(Drift)

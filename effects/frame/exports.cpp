// The eight exports of every effect library, on the hooks of its MORUX_EFFECT.
#include <GL/gl.h>

#include <cstring>

#include "effect_frame.h"

using namespace morux_effect;

namespace {

// One record per channel, created by init and kept for the life of the process.
ParamBlockHead *w[kChannelCount];

// Every name slot first gets the filler name, then the named indices overwrite theirs. strncpy
// copies at most kParamNameBytes - 1 characters, so the last byte keeps the zero that
// allocateRecord's value-initialized record put there.
void fillHead(ParamBlockHead &head, const EffectRow &row)
{
    head.numParams = row.numParams;
    for (char *name : head.ParamName)
        std::strncpy(name, row.fillerName, kParamNameBytes - 1);
    for (const NamedParam &named : row.names)
        std::strncpy(head.ParamName[named.index], named.name, kParamNameBytes - 1);
    restoreInitialValues(head, row);
}

}  // namespace

MORU_EXPORT int init(void *)
{
    const EffectHooks &hooks = effectHooks;
    // The tables are built before initStatics and the records, so either may read them.
    if (hooks.row->ringTables)
        buildRingTables();
    hooks.initStatics();
    for (ParamBlockHead *&record : w) {
        record = hooks.allocateRecord();
        fillHead(*record, *hooks.row);
        hooks.initRecord(*record);
    }
    return hooks.recordBytes;
}

MORU_EXPORT void reset(ChanData *cd)
{
    effectHooks.resetRecord(*w[cd->ChanId]);
}

MORU_EXPORT void finish(ChanData *) {}

MORU_EXPORT void sim(ChanData *cd)
{
    const EffectHooks &hooks = effectHooks;
    // All of the frame's control changes are decoded before simulate, so simulate sees this
    // frame's values; MessageChannel routes may also write other channels' records.
    decodeControlChanges(cd->msg, cd->msglen, cd->ChanId, hooks.row->controllers, w, hooks.controlArrived);
    hooks.simulate(*w[cd->ChanId], *cd);
}

MORU_EXPORT void draw(ChanData *cd)
{
    const EffectHooks &hooks = effectHooks;
    if (!hooks.drawsAnything())
        return;
    const ParamBlockHead &record = *w[cd->ChanId];
    preMatrix(hooks, record, *cd);
    setEffectState(hooks.row->state);
    glColor4f(1.0f, 1.0f, 1.0f, cd->mixVolume);
    hooks.drawGeometry(record, *cd);
    postMatrix();
}

MORU_EXPORT int getNumParams()
{
    // The count and names are read from w[0]; fillHead gives every record the same ones.
    return w[0]->numParams;
}

MORU_EXPORT char *getParamName(int k)
{
    return w[0]->ParamName[k & (kParamCount - 1)];
}

MORU_EXPORT unsigned char getParamVal(int chan, int k)
{
    // Masking with 15 keeps chan and k in 0..15, so channel 17 reads channel 1.
    return w[chan & (kChannelCount - 1)]->ParamVal[k & (kParamCount - 1)];
}

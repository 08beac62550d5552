// A test effect that draws nothing and records every call it gets, so tests
// can check which calls the engine makes, in which order, for which channel.
// Built once with all eight exports, once without getParamVal, and once
// drawing: then draw also maps the track's texture rectangle over the whole
// viewport at alpha mixVolume.
#ifdef FAKE_EFFECT_DRAWS
#include <GL/gl.h>

#include "unit_projection.h"
#endif

#include "fake_effect_log.h"
#include "moruChanData.h"

namespace {

FakeEffectCall calls[kFakeEffectMaxCalls];
int callCount = 0;
int initCount = 0;
char paramName[] = "fake-param";

void record(char kind, const ChanData *cd)
{
    if (callCount == kFakeEffectMaxCalls) return;
    calls[callCount++] = FakeEffectCall{kind, cd ? cd->ChanId : -1, cd ? cd->mixVolume : 0.0f};
}

}  // namespace

MORU_EXPORT int init(void *)
{
    ++initCount;
    return 0;
}
MORU_EXPORT void reset(ChanData *cd) { record('r', cd); }
MORU_EXPORT void finish(ChanData *cd) { record('f', cd); }
MORU_EXPORT void sim(ChanData *cd) { record('s', cd); }
MORU_EXPORT void draw(ChanData *cd)
{
    record('d', cd);
#ifdef FAKE_EFFECT_DRAWS
    const MoruTexRect &r = cd->tdata[cd->texid];
    const morux::UnitProjection unit;
    glColor4f(1.0f, 1.0f, 1.0f, cd->mixVolume);
    glBegin(GL_QUADS);
    glTexCoord2f(r.smin, r.tmin);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(r.smax, r.tmin);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(r.smax, r.tmax);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(r.smin, r.tmax);
    glVertex2f(0.0f, 1.0f);
    glEnd();
#endif
}
MORU_EXPORT int getNumParams(void) { return 3; }
MORU_EXPORT char *getParamName(int) { return paramName; }
#ifndef FAKE_EFFECT_WITHOUT_GET_PARAM_VAL
MORU_EXPORT unsigned char getParamVal(int chan, int k) { return static_cast<unsigned char>(chan * 16 + k); }
#endif

MORU_EXPORT const FakeEffectCall *fakeEffectCalls(int *count)
{
    *count = callCount;
    return calls;
}
MORU_EXPORT int fakeEffectInits(void) { return initCount; }

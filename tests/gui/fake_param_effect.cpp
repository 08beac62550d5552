// A test effect whose parameter list the test sets: fakeConfigure(count,
// hidden) gives `count` parameters named "param<k>", except index `hidden`,
// named "*hidden". getParamVal(chan, k) is chan x 16 + k. Every reset is
// recorded with its channel. draw fills the unit square of the current
// projection in white with the mix level as alpha.
#include <GL/gl.h>

#include <cstdio>

#include "moruChanData.h"

namespace {

int paramCount = 16;
int hiddenParam = -1;
char names[16][100];
int resetChannels[64];
int resetCount = 0;

}  // namespace

MORU_EXPORT int init(void *) { return 0; }
MORU_EXPORT void reset(ChanData *cd)
{
    if (resetCount < 64) resetChannels[resetCount++] = cd ? cd->ChanId : -1;
}
MORU_EXPORT void finish(ChanData *) {}
MORU_EXPORT void sim(ChanData *) {}
MORU_EXPORT void draw(ChanData *cd)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, cd->mixVolume);
    glRectf(0.0f, 0.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
}
MORU_EXPORT int getNumParams(void) { return paramCount; }
MORU_EXPORT char *getParamName(int k)
{
    if (k == hiddenParam)
        std::snprintf(names[k], sizeof names[k], "*hidden");
    else
        std::snprintf(names[k], sizeof names[k], "param%d", k);
    return names[k];
}
MORU_EXPORT unsigned char getParamVal(int chan, int k) { return static_cast<unsigned char>(chan * 16 + k); }

MORU_EXPORT void fakeConfigure(int count, int hidden)
{
    paramCount = count;
    hiddenParam = hidden;
    resetCount = 0;
}
MORU_EXPORT const int *fakeResets(int *count)
{
    *count = resetCount;
    return resetChannels;
}

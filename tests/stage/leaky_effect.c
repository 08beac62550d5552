/* A test effect that breaks the draw contract: draw pushes the model-view
 * matrix and never pops it. Everything else keeps the rules. */
#include <GL/gl.h>

#include "moruChanData.h"

static char name[] = "Leak";

MORU_EXPORT int init(void *unused)
{
    (void)unused;
    return 0;
}
MORU_EXPORT void reset(ChanData *cd) { (void)cd; }
MORU_EXPORT void finish(ChanData *cd) { (void)cd; }
MORU_EXPORT void sim(ChanData *cd) { (void)cd; }
MORU_EXPORT void draw(ChanData *cd)
{
    (void)cd;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}
MORU_EXPORT int getNumParams(void) { return 1; }
MORU_EXPORT char *getParamName(int k)
{
    (void)k;
    return name;
}
MORU_EXPORT unsigned char getParamVal(int chan, int k)
{
    (void)chan, (void)k;
    return 0;
}

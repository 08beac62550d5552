/* spinquad: an example morux effect written against the public headers only.
 *
 * It draws the track's picture on a square that spins about the screen's
 * centre. Two parameters, played with the controllers 102 and 103 on the
 * track's MIDI channel (or the control panel's pad):
 *   0 "Spin Speed"  63 stands still, 0 turns clockwise, 127 anticlockwise,
 *                   up to half a turn a second
 *   1 "Size"        63 fills the height of the output, 0 shrinks it to a
 *                   point, 127 doubles it
 * The other fourteen parameters are hidden (their names start with '*'). */
#include <GL/gl.h>
#include <string.h>

#include <moruChanData.h>
#include <moruControllers.h> /* MORU_CC_PARAM_FIRST */
#include <moruMidiEvents.h>  /* moruMidiStatus, moruMidiData1, moruMidiData2 */

enum { kChannels = 16, kParams = 16, kSpinSpeed = 0, kSize = 1 };

static const float kDegreesPerSecond = 180.0f;

/* Everything one channel (track) of the effect remembers. */
typedef struct SpinChannel {
    unsigned char value[kParams];
    float angle; /* degrees, 0..360 */
} SpinChannel;

/* One record per channel, kept in static storage: nothing is allocated. */
static SpinChannel channels[kChannels];
static char names[kParams][32];

static void setDefaults(SpinChannel *channel)
{
    memset(channel->value, 0, sizeof channel->value);
    channel->value[kSpinSpeed] = 63;
    channel->value[kSize] = 63;
    channel->angle = 0.0f;
}

MORU_EXPORT int init(void *unused)
{
    (void)unused;
    for (int k = 0; k < kParams; ++k) strcpy(names[k], "*unused");
    strcpy(names[kSpinSpeed], "Spin Speed");
    strcpy(names[kSize], "Size");
    for (int c = 0; c < kChannels; ++c) setDefaults(&channels[c]);
    return 0;
}

MORU_EXPORT void reset(ChanData *cd)
{
    setDefaults(&channels[cd->ChanId & 15]);
}

MORU_EXPORT void finish(ChanData *cd)
{
    (void)cd;
}

/* Reads this frame's control changes, then turns the square. */
MORU_EXPORT void sim(ChanData *cd)
{
    SpinChannel *channel = &channels[cd->ChanId & 15];
    for (int i = 0; i < cd->msglen; ++i) {
        const int32_t message = cd->msg[i];
        if ((moruMidiStatus(message) & 0xF0) != 0xB0) continue; /* control changes only */
        const int k = moruMidiData1(message) - MORU_CC_PARAM_FIRST; /* 102 + k sets parameter k */
        if (k == kSpinSpeed || k == kSize) channel->value[k] = (unsigned char)(moruMidiData2(message) & 0x7F);
    }
    const float speed = (channel->value[kSpinSpeed] - 63) / 63.0f * kDegreesPerSecond;
    channel->angle += speed * cd->frameTime;
    if (channel->angle > 360.0f) channel->angle -= 360.0f;
    if (channel->angle < 0.0f) channel->angle += 360.0f;
}

/* Draws with the texture morux bound for the track; leaves the three matrix
 * stacks and the matrix mode as it found them. */
MORU_EXPORT void draw(ChanData *cd)
{
    const SpinChannel *channel = &channels[cd->ChanId & 15];
    const MoruTexRect *rect = &cd->tdata[cd->texid];
    const float half = (channel->value[kSize] - 63) / 127.0f * 2.0f + 1.0f;

    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(channel->angle, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, cd->mixVolume);

    glBegin(GL_QUADS);
    glTexCoord2f(rect->smin, rect->tmin);
    glVertex2f(-half, -half);
    glTexCoord2f(rect->smax, rect->tmin);
    glVertex2f(half, -half);
    glTexCoord2f(rect->smax, rect->tmax);
    glVertex2f(half, half);
    glTexCoord2f(rect->smin, rect->tmax);
    glVertex2f(-half, half);
    glEnd();

    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode((GLenum)mode);
}

MORU_EXPORT int getNumParams(void)
{
    return kParams;
}

MORU_EXPORT char *getParamName(int k)
{
    return names[k & 15];
}

MORU_EXPORT unsigned char getParamVal(int chan, int k)
{
    return channels[chan & 15].value[k & 15];
}

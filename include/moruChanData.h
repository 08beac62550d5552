/* The effect plug-in interface: the record a track hands to its effect once per
 * frame, and the eight exports every effect library must provide.
 *
 * Version MORU_EFFECT_INTERFACE_VERSION
 *   1  ChanData and the eight exports of the first release.
 *   2  The eight exports declared here as prototypes, MORU_EFFECT_EXPORTS in
 *      binding order, MORU_EXPORT; the contracts below written down. Nothing
 *      changed in the records or the calls: version 1 libraries load as before.
 *
 * Loading. An effect library is a shared object in an effect bank folder
 * (effect_bank000/subbank00/name.so). morux loads it with dlopen, looks up the
 * eight exports by name in the order of MORU_EFFECT_EXPORTS, and uses the
 * library only when all eight are present (a library missing one is unloaded
 * again and its slot goes to the next file). A loaded library stays loaded
 * for the life of the process; one library serves every track that selects
 * it, so it keeps one record per channel (ChanId 0..15).
 *
 * Threads. Every call comes from morux's main thread (the GLUT thread), with
 * the window's GL context current during reset, sim and draw.
 *
 * Ownership. morux owns every ChanData, its msg array (MORU_MAX_EVENTS
 * entries) and its tdata array (MORU_TDATA_ENTRIES); they are valid only
 * during the call: keep no pointer into them. The library owns what it
 * allocates (in init, for all channels) and the strings getParamName answers;
 * morux never frees them.
 *
 * GL state. draw finds texture slot texid bound to GL_TEXTURE_2D, texturing
 * enabled and the track's viewport set. It must leave both matrix stacks
 * (depth and top) and the matrix mode as found, must not change the viewport
 * or delete textures it did not create, and draws with mixVolume as the
 * colour's alpha. Enables, blend function, depth mask and colour it may
 * change: whoever draws next sets its own. draw is called again for the
 * control surface's previews after sim, so it must not advance state.
 *
 * Forward compatibility. A library must ignore controllers and MIDI messages
 * it does not know (msg carries every message of the track's channel), the
 * reserved field of MoruTexRect, and tdata entries beyond the 128 texture
 * slots. Records only grow at their end in a new version; the offsets and
 * sizes asserted at the end of this header never change. */
#ifndef MORU_CHAN_DATA_H
#define MORU_CHAN_DATA_H

#include <stdint.h>

#include "moruExport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The part of a texture that holds its picture: (smin, tmin) is the lower-left
 * corner, (smax, tmax) the upper right. tmax < tmin turns a top-down picture
 * upright. */
typedef struct MoruTexRect {
    int32_t reserved; /* kept only so that the four floats stay at offsets 4..16 of
                         the first release; neither written by morux nor read by effects */
    float smin;
    float tmin;
    float smax;
    float tmax;
} MoruTexRect;

/* Room of ChanData.msg and of every MidiEventList: packed messages per frame. */
#define MORU_MAX_EVENTS 1024
/* Entries of ChanData.tdata; entries 0 to 127 (the texture slots) are used. */
#define MORU_TDATA_ENTRIES 1024

/* One per track (layer). morux owns it; effects read it during reset, sim and
 * draw and must not keep pointers into it across frames. */
typedef struct ChanData {
    int32_t ChanId;     /* track index 0..15; selects the effect's per-channel state */
    float frameTime;    /* seconds between the last two frames */
    float mixVolume;    /* the track's mix level 0..1; draw with it as the colour's alpha */
    float time;         /* seconds since the clock's origin (any key but Esc restarts it) */
    float bpm;          /* tempo in beats per minute */
    float beatPeriod;   /* beats per tempo cycle: a cycle lasts beatPeriod * 60 / bpm s */
    int32_t *msg;       /* this frame's MIDI messages for the track, packed: status in
                           bits 0-7 (high nibble kind, low nibble channel), data 1 in
                           bits 8-15, data 2 in bits 16-23; control change 0xB0-0xBF
                           has the controller in data 1 and the value in data 2 */
    int32_t msglen;     /* valid entries in msg, 0..MORU_MAX_EVENTS */
    int32_t texid;      /* the texture slot 0..127 the track shows */
    MoruTexRect *tdata; /* per texture slot, the rectangle that holds its picture */
} ChanData;

/* Called once, right after the library is bound; morux passes null and
 * ignores the answer. Allocate here everything the effect will use. */
typedef int (*MoruEffectInit)(void *unused);
/* Sets the parameters of channel ChanId back to their defaults (control panel reset). */
typedef void (*MoruEffectReset)(ChanData *cd);
/* Never called; must exist for the library to load. */
typedef void (*MoruEffectFinish)(ChanData *cd);
/* Once per frame for every audible track, before draw: reads its controllers
 * (102..117 and the effect's own) from msg and advances its state. */
typedef void (*MoruEffectSim)(ChanData *cd);
/* Draws texture slot texid (already bound) with alpha mixVolume into the
 * current viewport. Must leave both matrix stacks and the matrix mode as found.
 * Called again for previews, so it must not advance state. */
typedef void (*MoruEffectDraw)(ChanData *cd);
/* How many parameters the control panel offers (at most 16). */
typedef int (*MoruEffectGetNumParams)(void);
/* Label of parameter k (index masked to 0..15); names starting with '*' are hidden. */
typedef char *(*MoruEffectGetParamName)(int k);
/* Current value 0..127 of parameter k on channel chan (both masked to 0..15). */
typedef unsigned char (*MoruEffectGetParamVal)(int chan, int k);

#define MORU_EFFECT_INTERFACE_VERSION 2

/* The exports in the order morux looks them up: X(export name, binding type). */
#define MORU_EFFECT_EXPORTS(X)               \
    X(init, MoruEffectInit)                  \
    X(reset, MoruEffectReset)                \
    X(finish, MoruEffectFinish)              \
    X(sim, MoruEffectSim)                    \
    X(draw, MoruEffectDraw)                  \
    X(getNumParams, MoruEffectGetNumParams)  \
    X(getParamName, MoruEffectGetParamName)  \
    X(getParamVal, MoruEffectGetParamVal)

/* The exports as an effect library defines them (with MORU_EXPORT). */
MORU_EXPORT int init(void *unused);
MORU_EXPORT void reset(ChanData *cd);
MORU_EXPORT void finish(ChanData *cd);
MORU_EXPORT void sim(ChanData *cd);
MORU_EXPORT void draw(ChanData *cd);
MORU_EXPORT int getNumParams(void);
MORU_EXPORT char *getParamName(int k);
MORU_EXPORT unsigned char getParamVal(int chan, int k);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#define MORU_STATIC_ASSERT static_assert
#else
#define MORU_STATIC_ASSERT _Static_assert
#endif
#include <stddef.h>
MORU_STATIC_ASSERT(sizeof(MoruTexRect) == 20, "texture rectangle is 20 bytes");
MORU_STATIC_ASSERT(offsetof(MoruTexRect, smin) == 4 && offsetof(MoruTexRect, tmax) == 16,
                   "texture rectangle offsets");
MORU_STATIC_ASSERT(offsetof(ChanData, frameTime) == 4 && offsetof(ChanData, mixVolume) == 8 &&
                       offsetof(ChanData, time) == 12 && offsetof(ChanData, bpm) == 16 &&
                       offsetof(ChanData, beatPeriod) == 20 && offsetof(ChanData, msg) == 24,
                   "ChanData head offsets");
#if UINTPTR_MAX == 0xffffffffu
MORU_STATIC_ASSERT(offsetof(ChanData, msglen) == 28 && offsetof(ChanData, texid) == 32 &&
                       offsetof(ChanData, tdata) == 36 && sizeof(ChanData) == 40,
                   "ChanData 32-bit layout");
#else
MORU_STATIC_ASSERT(offsetof(ChanData, msglen) == 32 && offsetof(ChanData, texid) == 36 &&
                       offsetof(ChanData, tdata) == 40 && sizeof(ChanData) == 48,
                   "ChanData x86_64 layout");
#endif

MORU_EFFECT_EXPORTS(MORU_CHECK_EXPORT)

#endif

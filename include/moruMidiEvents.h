/* The MIDI library interface (morulib/midiport.so) and the event list that
 * crosses it.
 *
 * Version MORU_MIDI_INTERFACE_VERSION
 *   1  MidiEventList and the ten exports of the first release.
 *   2  The ten exports declared here as prototypes and MORU_MIDI_EXPORTS in
 *      binding order; the contracts below written down. Nothing changed in
 *      the record or the calls.
 *   3  FrameMidiIn may also hand out messages the library makes itself: a
 *      controller map's translations (MORUX_MIDI_MAP), and MIDI clock as
 *      the system controllers 25, 26/27 and 30 of moruControllers.h on
 *      MORU_SYSTEM_CHANNEL (clock bytes 0xF8, 0xFA, 0xFB, 0xFC are taken by
 *      the library and not handed out). MIDI learn has no export of its
 *      own: the control surface arms it by sending MORU_CC_LEARN_TARGET then
 *      MORU_CC_LEARN_CONTROLLER, which the library reads (with select track
 *      20 and the tempo controllers) in what FrameMidiOut receives, so the
 *      record and a replay hold the arming too; the library answers
 *      MORU_CC_LEARN_TARGET = MORU_LEARN_CANCEL through FrameMidiIn when it
 *      has bound a message. The ten exports and their calls are unchanged.
 *
 * Loading. morux loads the library with dlopen and looks the ten exports up
 * in the order of MORU_MIDI_EXPORTS; the first one missing makes the binding
 * fail, and morux runs without MIDI (the control surface still works).
 *
 * Threads. Every call comes from morux's main thread, once per frame for the
 * two frame calls. The library may run threads of its own (device callbacks,
 * the record writer); it hands their messages to FrameMidiIn through bounded
 * queues and must never block the frame.
 *
 * Ownership. morux owns every MidiEventList and its MORU_MAX_EVENTS items;
 * the library fills the list morux passes to FrameMidiIn and only reads the
 * one passed to FrameMidiOut. Both are valid only during the call: the
 * library copies what it keeps (the record).
 *
 * What crosses. FrameMidiOut receives every message of the frame after
 * routing, whatever steered it (the control surface, the keyboard, MIDI in,
 * OSC, Link, MIDI clock), in routing order: the record replays the show.
 *
 * Forward compatibility. A library must pass on messages it does not
 * understand unchanged; morux ignores a count below 0 and never reads more
 * than MORU_MAX_EVENTS items, whatever count says. */
#ifndef MORU_MIDI_EVENTS_H
#define MORU_MIDI_EVENTS_H

#include <stdint.h>

#include "moruChanData.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A counted list of packed MIDI short messages (packing as ChanData.msg).
 * morux owns the list and its MORU_MAX_EVENTS entries. */
typedef struct MidiEventList {
    int32_t count;  /* valid entries */
    int32_t *items; /* MORU_MAX_EVENTS entries */
} MidiEventList;

/* Never called; must exist. */
typedef int (*MoruMidiInitializeIn)(MidiEventList *list);
typedef int (*MoruMidiInitializeOut)(MidiEventList *list);
/* Once at start-up; afterwards input is gathered for FrameMidiIn. Result only printed. */
typedef int (*MoruMidiOpenIn)(MidiEventList *list);
/* Once at start-up, right after OpenMidiIn, with the same list. Result only printed. */
typedef int (*MoruMidiOpenOut)(MidiEventList *list);
/* Once per frame: on return count holds the messages received since the last
 * call (0..MORU_MAX_EVENTS) and the first count items hold them. */
typedef int (*MoruMidiFrameIn)(MidiEventList *list);
/* Once per frame: sends the first count items to the MIDI output, unchanged. */
typedef int (*MoruMidiFrameOut)(MidiEventList *list);
/* Never called; must exist. */
typedef int (*MoruMidiCloseIn)(MidiEventList *list);
typedef int (*MoruMidiCloseOut)(MidiEventList *list);
typedef int (*MoruMidiFinalizeIn)(MidiEventList *list);
typedef int (*MoruMidiFinalizeOut)(MidiEventList *list);

#define MORU_MIDI_INTERFACE_VERSION 3

/* The exports in the order morux looks them up: X(export name, binding type). */
#define MORU_MIDI_EXPORTS(X)                   \
    X(InitializeMidiIn, MoruMidiInitializeIn)  \
    X(InitializeMidiOut, MoruMidiInitializeOut) \
    X(OpenMidiIn, MoruMidiOpenIn)              \
    X(OpenMidiOut, MoruMidiOpenOut)            \
    X(FrameMidiIn, MoruMidiFrameIn)            \
    X(FrameMidiOut, MoruMidiFrameOut)          \
    X(CloseMidiIn, MoruMidiCloseIn)            \
    X(CloseMidiOut, MoruMidiCloseOut)          \
    X(FinalizeMidiIn, MoruMidiFinalizeIn)      \
    X(FinalizeMidiOut, MoruMidiFinalizeOut)

/* The exports as the MIDI library defines them (with MORU_EXPORT). */
MORU_EXPORT int InitializeMidiIn(MidiEventList *list);
MORU_EXPORT int InitializeMidiOut(MidiEventList *list);
MORU_EXPORT int OpenMidiIn(MidiEventList *list);
MORU_EXPORT int OpenMidiOut(MidiEventList *list);
MORU_EXPORT int FrameMidiIn(MidiEventList *list);
MORU_EXPORT int FrameMidiOut(MidiEventList *list);
MORU_EXPORT int CloseMidiIn(MidiEventList *list);
MORU_EXPORT int CloseMidiOut(MidiEventList *list);
MORU_EXPORT int FinalizeMidiIn(MidiEventList *list);
MORU_EXPORT int FinalizeMidiOut(MidiEventList *list);

/* Packing helpers for one short message. */
static inline int32_t moruPackMidi(int status, int data1, int data2)
{
    return (int32_t)((status & 0xFF) | ((data1 & 0xFF) << 8) | ((data2 & 0xFF) << 16));
}
static inline int moruMidiStatus(int32_t m) { return m & 0xFF; }
static inline int moruMidiData1(int32_t m) { return (m >> 8) & 0xFF; }
static inline int moruMidiData2(int32_t m) { return (m >> 16) & 0xFF; }

#ifdef __cplusplus
}
#endif

MORU_STATIC_ASSERT(offsetof(MidiEventList, items) == sizeof(void *), "MidiEventList layout");

MORU_MIDI_EXPORTS(MORU_CHECK_EXPORT)

#endif

/* The MIDI library interface (morulib/midiport.so) and the event list that
 * crosses it. morux binds the ten exports in the order listed; the first one
 * missing makes the binding fail and morux runs without MIDI.
 *
 * Changes (the ten exports and their calls are the same in every version):
 *   1  the first release.
 *   2  FrameMidiIn may also hand out messages the library makes itself: a
 *      controller map's translations, and MIDI clock as the system
 *      controllers 25, 26/27 and 30 of moruControllers.h on
 *      MORU_SYSTEM_CHANNEL (clock bytes 0xF8, 0xFA, 0xFB, 0xFC are taken by
 *      the library and not handed out). MIDI learn has no export of its own:
 *      the engine arms it by sending MORU_CC_LEARN_TARGET then
 *      MORU_CC_LEARN_CONTROLLER through FrameMidiOut, which the library reads
 *      (with select track 20 and the tempo controllers) in every frame it
 *      sends, so the record and a replay hold the arming too. */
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

#endif

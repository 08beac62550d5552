/* The engine's controller map: every control change number morux itself acts
 * on, in one place. Event routing, the control surface, the demo show
 * generator, the MIDI map, OSC and the effects all take their numbers from
 * here, so a number cannot mean two things.
 *
 * Version MORU_CONTROLLERS_VERSION
 *   1  the track and tempo controllers of the first release (7, 8, 10, 22,
 *      23, 52 to 55, effect parameters 102 to 117);
 *      the system controllers 20 and 24 to 31 (tempo sources, tap, restart,
 *      selection), ranges reserved for mixing and sets.
 *   2  21: Ableton Link on or off.
 *   3  14 and 15: MIDI learn.
 *   4  control-surface actions as messages (56 to 60), bus previews 85 and
 *      86, sets 87 and 88, blend mode 89, beat-locked transitions 90 to 94,
 *      bank reload 96, live recording 3 and stream 9. 61 to 63, 95 and 97
 *      to 99 stay free.
 *   5  MORU_TAPS_PER_MEASUREMENT: how many taps of 24 make one measurement,
 *      for tools that follow the beat's restarts (MIDI clock out). No
 *      controller added or changed.
 *
 * Track controllers act on the track of the message's channel (channel n,
 * status 0xB0 + n, is track n; a channel above the last track is the last
 * track). "Any channel" controllers act on the engine whatever the channel;
 * tools that make them (the control surface, MIDI maps, OSC, Link, MIDI
 * clock) send them on MORU_SYSTEM_CHANNEL. Every message, whatever its
 * number, also reaches the effect of its channel's track, as it always has.
 *
 * A new engine control takes a number from a reserved range below, is added
 * here with its meaning and value, and the version goes up. A host ignores
 * numbers it does not know (they still reach the track's effect). */
#ifndef MORU_CONTROLLERS_H
#define MORU_CONTROLLERS_H

#define MORU_CONTROLLERS_VERSION 5

/* The channel (0-based, 15 = MIDI channel 16, status 0xBF) on which tools
 * send the "any channel" system controllers. */
#define MORU_SYSTEM_CHANNEL 15

/* ---- Track controllers (channel = track) ---- */
#define MORU_CC_VOLUME 7       /* track volume 0..127 */
#define MORU_CC_CROSSFADE 8    /* track crossfade 0 (bus A) .. 127 (bus B) */
#define MORU_CC_SIDE 10        /* track side 0 (bus A) .. 127 (bus B) */
#define MORU_CC_EFFECT 52      /* track effect slot 0..127 */
#define MORU_CC_TEXTURE 53     /* track texture slot 0..127 */
#define MORU_CC_PARAM_FIRST 102 /* effect parameters MORU_EC1 .. MORU_EC16: */
#define MORU_CC_PARAM_LAST 117  /* 102 + k is parameter k, value 0..127 */
#define MORU_PARAM_COUNT 16

/* ---- Tempo controllers of the first release (any channel) ---- */
#define MORU_CC_SET_BPM 22      /* bpm = 4 x value */
#define MORU_CC_BEAT_PERIOD 23  /* beats per tempo cycle = value */
#define MORU_CC_NUDGE_BPM 54    /* bpm += (value - 63) / 63 */
#define MORU_CC_BEAT_DIVISOR 55 /* beats per cycle = 1 / value */

/* ---- System controllers (any channel; sent on MORU_SYSTEM_CHANNEL) ---- */
/* The control panel's selected track = value (0..15; larger values select
 * the last track). */
#define MORU_CC_SELECT_TRACK 20
/* One tap of tap tempo when value >= 64 (a release, value < 64, does nothing).
 * Taps come in measurements of MORU_TAPS_PER_MEASUREMENT: the first restarts
 * the beat (as 25 does), the last sets the tempo from the beats between;
 * 59 starts a new measurement. */
#define MORU_CC_TAP_TEMPO 24
#define MORU_TAPS_PER_MEASUREMENT 5
/* Restarts the clock's time at 0 at the next frame, as a key press does; any value. */
#define MORU_CC_TEMPO_RESTART 25
/* A precise tempo, as a 14-bit number of sixteenths of a beat per minute:
 * bpm = (msb x 128 + lsb) / 16 (0.0625 to 1023.9375). The MSB is held until
 * its LSB arrives; the LSB applies the pair. */
#define MORU_CC_TEMPO_FINE_MSB 26
#define MORU_CC_TEMPO_FINE_LSB 27
/* The beat phase within the tempo cycle, as a 14-bit fraction:
 * phase = (msb x 128 + lsb) / 16384 of one cycle; the LSB applies the pair by
 * moving the clock's time origin so that the cycle is at that phase now. */
#define MORU_CC_BEAT_PHASE_MSB 28
#define MORU_CC_BEAT_PHASE_LSB 29
/* Which source leads the tempo, for the tempo panel: one of
 * MORU_TEMPO_SOURCE_*. */
#define MORU_CC_TEMPO_SOURCE 30
#define MORU_TEMPO_SOURCE_INTERNAL 0
#define MORU_TEMPO_SOURCE_MIDI_CLOCK 1
#define MORU_TEMPO_SOURCE_LINK 2
/* Peers in the Link session (0..127), for the tempo panel. */
#define MORU_CC_LINK_PEERS 31
/* Ableton Link on (value >= 64) or off (value < 64). The Link control source
 * acts on it once the frame is routed; the engine itself does nothing. */
#define MORU_CC_LINK_SWITCH 21

/* MIDI learn, read by the MIDI library (the engine routes neither), on
 * MORU_SYSTEM_CHANNEL only: hardware often sends 14 and 15 on its own
 * channels, where they stay ordinary messages for the track's effect. The
 * control surface arms a target with 14 (the target's channel 0..15, or
 * MORU_LEARN_SELECTED_TRACK for "the selected track's", or MORU_LEARN_CANCEL
 * to disarm) and then 15 (the target's controller, 0..127, which arms). The
 * next control change or note-on the library receives live is bound to the
 * target in the controller map (see moruMidiEvents.h), and the library sends
 * 14 = MORU_LEARN_CANCEL into the frame to say the arming has ended. */
#define MORU_CC_LEARN_TARGET 14
#define MORU_CC_LEARN_CONTROLLER 15
#define MORU_LEARN_SELECTED_TRACK 16
#define MORU_LEARN_CANCEL 127

/* ---- Sets and mixing (allocated in version 4) ----
 * Any-channel controllers unless marked "track" (channel = track). The exact
 * value conventions are documented on each line by the code that routes it. */
/* The switcher panel's preview of bus A (85) or bus B (86): shown when value
 * >= 64, hidden below. Both start shown. */
#define MORU_CC_BUS_A_SWITCH 85
#define MORU_CC_BUS_B_SWITCH 86
/* Save the whole playable state as a set, sets/<date>-<time>.txt in the
 * working folder; any value. The state saved is the one after the frame
 * holding the message is routed. */
#define MORU_CC_SET_SAVE 87
/* Load the previous (value < 64) or next (value >= 64) set of the working
 * folder's sets/ folder, in name order (which is time order), counted from
 * the set saved or loaded last; its messages open a later frame. */
#define MORU_CC_SET_LOAD 88
/* Track: the track's blend mode, how its effect's drawing is laid over the
 * tracks drawn before it (lower numbers first). Five equal ranges, so a knob
 * sweeps them in order: 0-25 alpha over (the default), 26-51 add, 52-77
 * screen, 78-103 multiply, 104-127 difference; 0, 32, 64, 96 and 127 each
 * pick one. The formulas, with the mix level as alpha, are in
 * engine/blend_layer.h and the operator guide. */
#define MORU_CC_BLEND_MODE 89
/* Beat-locked fades: value < 64 fades to 0, value >= 64 to 127; the value's
 * low six bits (value % 64) give the length: 0, 1, 2, 3, 4 = 1, 2, 4, 8, 16
 * beats of the tempo clock, anything larger 16. So 0-4 fade out over 1-16
 * beats and 64-68 fade in. The fade starts in the frame the message is
 * routed in and ends on the whole beat nearest to start + length; each step
 * is sent into the frame as controller 7 (volume) or 8 (crossfade). */
#define MORU_CC_FADE_VOLUME 90       /* track: fade the track's volume */
#define MORU_CC_FADE_CROSSFADE 91    /* any channel: fade every track's crossfade, to A (0) or B (127) */
/* Track: a texture (92) or effect (93) slot, 0..127, held until the first
 * frame of the next beat and then sent as controller 53 or 52 in that frame.
 * A second one before the beat replaces the first. */
#define MORU_CC_TEXTURE_ON_BEAT 92
#define MORU_CC_EFFECT_ON_BEAT 93
/* Track: ends the track's transitions (its volume fade, its part of a
 * crossfade fade, its held texture and effect); levels stay where they are.
 * Any value. The control surface sends it when a hand takes the volume
 * slider of a fading track. */
#define MORU_CC_STOP_TRANSITIONS 94
/* 95: allocated to mixing, not yet routed. */

/* ---- Control-surface actions (version 4) ----
 * What the panels and keys used to change directly, now messages on
 * MORU_SYSTEM_CHANNEL (acted on whatever the channel) so that a record holds
 * them. 61 to 63 stay free: the render region, the surface and the frame-rate
 * overlay (F12, Home, End) choose what this screen shows, not the show. */
/* The page of eight texture slots the track view shows: slots value x 8 to
 * value x 8 + 7 (0..15; larger values show the last page). */
#define MORU_CC_TEXTURE_PAGE 56
/* The page of eight effect slots the track view shows, as 56. */
#define MORU_CC_EFFECT_PAGE 57
/* Reset the effect of track value (0..15; larger values: the last track), as
 * the control panel's reset button does for the selected track. */
#define MORU_CC_EFFECT_RESET 58
/* Forget the taps of the measurement under way (the tempo panel's reset
 * button); any value. */
#define MORU_CC_TAP_CLEAR 59
/* Feedback (the output copied into texture slot 0 each frame) on when value
 * >= 64, off below (the Insert key sends the opposite of the present state). */
#define MORU_CC_FEEDBACK 60

/* ---- Media (allocated in version 4) ---- */
/* Rescans the texture banks' still pictures while the show plays, whatever
 * the value: new files take free slots of their sub-bank, changed files (by
 * modification time) are read again into their slots, removed files leave
 * their slot empty; pictures are read on worker threads and uploaded one a
 * frame. Movies are not rescanned. */
#define MORU_CC_RELOAD_BANKS 96
/* 97 to 99: allocated to media, not yet routed. */

/* ---- Outputs (allocated in version 4) ---- */
/* Any channel. On starts the output (a no-op while it runs), off stops and
 * finalises it. The recording goes to the file of --record (each later take
 * to FILE-2, FILE-3, ...) or to morux-DATE-TIME.mkv; the stream to the URL of
 * --stream. An output a fault ended is off: the next on starts it anew. */
#define MORU_CC_RECORD 3             /* live recording on (>= 64) or off */
#define MORU_CC_STREAM 9             /* live stream on (>= 64) or off */

/* Every number not named in this file is free: morux routes it to the
 * track's effect only. */

#endif

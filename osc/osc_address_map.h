// The OSC address space of morux: each message becomes the control changes a
// MIDI controller would send for the same control (the controller map of
// moruControllers.h), and each routed control change has an address on which
// OSC feedback reports it. Pure arithmetic, free of sockets and threads.
//
//   /morux/track/{1..16}/{volume,side,crossfade}   float 0..1
//   /morux/track/{1..16}/{effect,texture}          int slot 0..127
//   /morux/track/{1..16}/param/{1..16}             float 0..1
//   /morux/tempo/bpm       float 0.0625..1023.9375 (precise tempo pair 26/27)
//   /morux/tempo/tap       [number]  a press (no argument or >= 0.5) taps
//   /morux/tempo/nudge     float -1..1, bpm change
//   /morux/tempo/restart   [number]  restarts (a 0 argument, a button's release, does nothing)
//   /morux/tempo/beats     int 1..127, beats per tempo cycle
//   /morux/crossfader      float 0..1, the crossfade of every track
//   /morux/select          int 1..16, the control panel's track
//   /morux/link            int 0 or 1, Ableton Link off or on
//   /morux/record          int 0 or 1, the live recording off or on
//   /morux/stream          int 0 or 1, the live stream off or on
// Any numeric OSC type (i h f d T F) is taken for any number; values outside
// their range are clamped.
#pragma once

#include <cstdint>
#include <string>

namespace morux {

// One control an OSC message sets: a control change on a channel. The
// precise tempo (MORU_CC_TEMPO_FINE_MSB) carries a 14-bit value and goes out
// as its MSB/LSB pair.
struct ControlUnit {
    uint8_t channel = 0;
    uint8_t controller = 0;
    uint16_t value = 0;
};

// Packs unit into its packed short messages (1, or 2 for a pair); answers how many.
int packControlUnit(const ControlUnit &unit, int32_t out[2]);

struct OscArgument {
    bool numeric = false;
    double value = 0.0;
};

enum class OscVerdict { Applied, UnknownAddress, BadArguments };

struct OscTranslation {
    static constexpr int kMaxUnits = 16;
    OscVerdict verdict = OscVerdict::UnknownAddress;
    bool clamped = false;  // a value was outside its range
    int count = 0;         // units[0..count): may be 0 for an accepted no-op
    ControlUnit units[kMaxUnits];
};

OscTranslation translateOscMessage(const char *path, const OscArgument *args, int argc);

// ---- Feedback: the address of a routed control change ----
constexpr int kTrackFieldCount = 5 + 16;  // volume side crossfade effect texture, param 1..16
enum FeedbackAddress : int {
    kFeedbackCrossfader = 16 * kTrackFieldCount,
    kFeedbackBpm,
    kFeedbackBeats,
    kFeedbackSelect,
    kFeedbackLink,
    kFeedbackLinkPeers,
    kFeedbackTempoSource,
    kFeedbackAddressCount
};

// A feedback value: an int (slots, selection, switches) or a float.
struct FeedbackValue {
    int index = -1;  // FeedbackAddress or track field; -1: the message has no address
    bool integer = false;
    float value = 0.0f;
};

// The address and OSC value of one routed message. Tempo and beats are not
// read from messages (tap and nudge change the tempo without naming it): the
// feedback reads them from the clock.
FeedbackValue feedbackOf(int32_t message);
// The track field's index, for the crossfade of track 0..15.
int trackFeedbackIndex(int track, int field);
constexpr int kFieldCrossfade = 2;
std::string feedbackPath(int index);

}  // namespace morux

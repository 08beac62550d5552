/*
 * Translates OSC paths into control changes, and routed control changes back into feedback
 * addresses. translateOscMessage finds a Target, first among fixed system paths, then by parsing
 * /morux/track/N/field or /morux/track/N/param/M. It checks the single numeric argument, scales it
 * to the target's form and fills one unit per channel. packControlUnit turns a unit into short
 * messages; feedbackOf and feedbackPath map a message to an index and an index to its path, both
 * following kTrackFields' order.
 */
#include "osc_address_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr int kTracks = 16;
constexpr int kLastSlot = 127;
// 120 bpm becomes 1920, sent by packControlUnit as MSB 15 (1920 >> 7) and LSB 0.
constexpr double kBpmStep = 16.0;  // the precise tempo counts sixteenths of a bpm
// The largest value two 7-bit data bytes can carry.
constexpr int kPairMax = 16383;

// Trigger: a one-shot action (restart, set save): no argument or >= 0.5 acts,
// below 0.5 is a button's release and does nothing.
enum class Form { Level, Slot, Bpm, Nudge, Beats, Track, Switch, Tap, Trigger };

// everyTrack makes one unit per track, and channel is then not used.
struct Target {
    Form form = Form::Level;
    int channel = MORU_SYSTEM_CHANNEL;
    int controller = 0;
    bool everyTrack = false;
};

struct TrackField {
    const char *name;
    int controller;
    Form form;
};
// The position in this table is the field index that feedbackOf and feedbackPath use; parameters
// follow from index 5.
constexpr TrackField kTrackFields[] = {
    {"volume", MORU_CC_VOLUME, Form::Level},   {"side", MORU_CC_SIDE, Form::Level},
    {"crossfade", MORU_CC_CROSSFADE, Form::Level}, {"effect", MORU_CC_EFFECT, Form::Slot},
    {"texture", MORU_CC_TEXTURE, Form::Slot},
};

struct SystemAddress {
    const char *path;
    Target target;
};
const SystemAddress kSystemAddresses[] = {
    {"/morux/tempo/bpm", {Form::Bpm, MORU_SYSTEM_CHANNEL, MORU_CC_TEMPO_FINE_MSB, false}},
    {"/morux/tempo/tap", {Form::Tap, MORU_SYSTEM_CHANNEL, MORU_CC_TAP_TEMPO, false}},
    {"/morux/tempo/nudge", {Form::Nudge, MORU_SYSTEM_CHANNEL, MORU_CC_NUDGE_BPM, false}},
    {"/morux/tempo/restart", {Form::Trigger, MORU_SYSTEM_CHANNEL, MORU_CC_TEMPO_RESTART, false}},
    {"/morux/tempo/beats", {Form::Beats, MORU_SYSTEM_CHANNEL, MORU_CC_BEAT_PERIOD, false}},
    {"/morux/crossfader", {Form::Level, 0, MORU_CC_CROSSFADE, true}},
    {"/morux/select", {Form::Track, MORU_SYSTEM_CHANNEL, MORU_CC_SELECT_TRACK, false}},
    {"/morux/link", {Form::Switch, MORU_SYSTEM_CHANNEL, MORU_CC_LINK_SWITCH, false}},
    {"/morux/record", {Form::Switch, MORU_SYSTEM_CHANNEL, MORU_CC_RECORD, false}},
    {"/morux/stream", {Form::Switch, MORU_SYSTEM_CHANNEL, MORU_CC_STREAM, false}},
    {"/morux/set/save", {Form::Trigger, MORU_SYSTEM_CHANNEL, MORU_CC_SET_SAVE, false}},
    {"/morux/reload", {Form::Trigger, MORU_SYSTEM_CHANNEL, MORU_CC_RELOAD_BANKS, false}},
};

// Reads a decimal 1..limit (no sign, no leading zero) at p, ending in end.
bool readIndex(const char *&p, int limit, char end, int &out)
{
    // A first digit of 1 to 9 rejects 0 and leading zeros. The loop stops once n passes limit, so
    // long digit runs cannot overflow: "123/" with limit 16 stops at 123 and fails.
    if (*p < '1' || *p > '9') return false;
    int n = 0;
    while (*p >= '0' && *p <= '9' && n <= limit) n = n * 10 + (*p++ - '0');
    if (n > limit || *p != end) return false;
    out = n;
    return true;
}

bool findTarget(const char *path, Target &target)
{
    for (const SystemAddress &address : kSystemAddresses) {
        if (std::strcmp(path, address.path) == 0) {
            target = address.target;
            return true;
        }
    }
    static constexpr char kTrackPrefix[] = "/morux/track/";
    if (std::strncmp(path, kTrackPrefix, sizeof kTrackPrefix - 1) != 0) return false;
    const char *p = path + sizeof kTrackPrefix - 1;
    int track = 0;
    if (!readIndex(p, kTracks, '/', track)) return false;
    // Steps over the '/' that readIndex stopped on.
    ++p;
    // /morux/track/3/volume gives channel 2.
    target.channel = track - 1;
    for (const TrackField &field : kTrackFields) {
        if (std::strcmp(p, field.name) == 0) {
            target.form = field.form;
            target.controller = field.controller;
            return true;
        }
    }
    static constexpr char kParamPrefix[] = "param/";
    if (std::strncmp(p, kParamPrefix, sizeof kParamPrefix - 1) != 0) return false;
    p += sizeof kParamPrefix - 1;
    int param = 0;
    if (!readIndex(p, MORU_PARAM_COUNT, '\0', param)) return false;
    target.form = Form::Level;
    // param/1 is MORU_CC_PARAM_FIRST, param/16 the sixteenth controller after it.
    target.controller = MORU_CC_PARAM_FIRST + param - 1;
    return true;
}

// Rounds value * scale into [low, high], noting when value had to be clamped.
int scaled(double value, double scale, double low, double high, int lowInt, int highInt, bool &clamped)
{
    if (value < low || value > high) clamped = true;
    // The value is clamped before scaling, and the rounded result clamped again to the integer
    // range. Level 0.5 gives lround(63.5) = 64; 1.2 is marked clamped and gives 127.
    const long n = std::lround(std::fmin(std::fmax(value, low), high) * scale);
    return static_cast<int>(std::min<long>(std::max<long>(n, lowInt), highInt));
}

}  // namespace

int packControlUnit(const ControlUnit &unit, int32_t out[2])
{
    // The channel goes into the low nibble of a control change status.
    const int status = 0xB0 | (unit.channel & 0x0F);
    if (unit.controller == MORU_CC_TEMPO_FINE_MSB) {
        // The 14-bit tempo is split into its high and low 7 bits on the two controllers.
        out[0] = moruPackMidi(status, MORU_CC_TEMPO_FINE_MSB, (unit.value >> 7) & 0x7F);
        out[1] = moruPackMidi(status, MORU_CC_TEMPO_FINE_LSB, unit.value & 0x7F);
        return 2;
    }
    out[0] = moruPackMidi(status, unit.controller, unit.value & 0x7F);
    return 1;
}

OscTranslation translateOscMessage(const char *path, const OscArgument *args, int argc)
{
    OscTranslation result;
    Target target;
    // From here on, a path that was found but has unusable arguments answers BadArguments.
    if (path == nullptr || !findTarget(path, target)) return result;
    result.verdict = OscVerdict::BadArguments;

    const bool optionalArgument = target.form == Form::Tap || target.form == Form::Trigger;
    // At most one argument is accepted. Tap and Trigger may have none, which counts as 1.0, a
    // press.
    if (argc > 1 || (argc == 0 && !optionalArgument)) return result;
    if (argc == 1 && (!args[0].numeric || !std::isfinite(args[0].value))) return result;
    const double v = argc == 1 ? args[0].value : 1.0;

    int value = 0;
    bool &clamped = result.clamped;
    switch (target.form) {
    case Form::Level: value = scaled(v, 127.0, 0.0, 1.0, 0, 127, clamped); break;
    case Form::Slot: value = scaled(v, 1.0, 0.0, kLastSlot, 0, kLastSlot, clamped); break;
    // The range runs from 1/16 to 16383/16, so the value stays between 1 and kPairMax and never 0.
    case Form::Bpm: value = scaled(v, kBpmStep, 1.0 / kBpmStep, kPairMax / kBpmStep, 1, kPairMax, clamped); break;
    // -1..1 maps to 0..126 around 63: 0.5 gives lround(31.5) = 32, so 95.
    case Form::Nudge: value = 63 + scaled(v, 63.0, -1.0, 1.0, -63, 63, clamped); break;
    case Form::Beats: value = scaled(v, 1.0, 1.0, 127.0, 1, 127, clamped); break;
    // 1-based track to 0-based: 3.4 rounds to 3 and gives 2.
    case Form::Track: value = scaled(v, 1.0, 1.0, kTracks, 1, kTracks, clamped) - 1; break;
    case Form::Switch: value = v >= 0.5 ? 127 : 0; break;
    case Form::Tap: value = v >= 0.5 ? 127 : 0; break;
    case Form::Trigger:
        result.verdict = OscVerdict::Applied;
        // A release is accepted with no units, the no-op that OscTranslation allows.
        if (v < 0.5) return result;  // a button's release
        value = 127;
        break;
    }
    result.verdict = OscVerdict::Applied;
    // The crossfader fills all sixteen units, exactly kMaxUnits.
    const int channels = target.everyTrack ? kTracks : 1;
    for (int c = 0; c < channels; ++c) {
        ControlUnit &unit = result.units[result.count++];
        unit.channel = static_cast<uint8_t>(target.everyTrack ? c : target.channel);
        unit.controller = static_cast<uint8_t>(target.controller);
        unit.value = static_cast<uint16_t>(value);
    }
    return result;
}

int trackFeedbackIndex(int track, int field) { return track * kTrackFieldCount + field; }

FeedbackValue feedbackOf(int32_t message)
{
    FeedbackValue out;
    // Only control changes have a feedback address; anything else keeps index -1.
    if ((moruMidiStatus(message) & 0xF0) != 0xB0) return out;
    const int track = moruMidiStatus(message) & 0x0F;
    const int controller = moruMidiData1(message);
    const int value = moruMidiData2(message);
    const float level = static_cast<float>(value) / 127.0f;
    // Slot fields report the raw slot number; the others report a level from 0 to 1.
    for (int f = 0; f < 5; ++f) {
        if (kTrackFields[f].controller != controller) continue;
        out.index = trackFeedbackIndex(track, f);
        out.integer = kTrackFields[f].form == Form::Slot;
        out.value = out.integer ? static_cast<float>(value) : level;
        return out;
    }
    if (controller >= MORU_CC_PARAM_FIRST && controller <= MORU_CC_PARAM_LAST) {
        // Parameters take fields 5 onward of the track's block.
        out.index = trackFeedbackIndex(track, 5 + controller - MORU_CC_PARAM_FIRST);
        out.value = level;
        return out;
    }
    // For controllers with no case, index stays -1, so this flag is never read as a value.
    out.integer = true;
    switch (controller) {
    case MORU_CC_SELECT_TRACK:
        out.index = kFeedbackSelect;
        // Reported 1-based and held to at most 16.
        out.value = static_cast<float>(std::min(value, kTracks - 1) + 1);
        break;
    case MORU_CC_LINK_SWITCH:
        out.index = kFeedbackLink;
        // Values of 64 and above count as on.
        out.value = value >= 64 ? 1.0f : 0.0f;
        break;
    case MORU_CC_LINK_PEERS: out.index = kFeedbackLinkPeers, out.value = static_cast<float>(value); break;
    case MORU_CC_TEMPO_SOURCE: out.index = kFeedbackTempoSource, out.value = static_cast<float>(value); break;
    default: break;
    }
    return out;
}

std::string feedbackPath(int index)
{
    static const char *const kSystemPaths[] = {"/morux/crossfader", "/morux/tempo/bpm",  "/morux/tempo/beats",
                                               "/morux/select",     "/morux/link",       "/morux/link/peers",
                                               "/morux/tempo/source"};
    // System indices follow the enum's order, which kSystemPaths repeats starting at the
    // crossfader.
    if (index >= kFeedbackCrossfader && index < kFeedbackAddressCount)
        return kSystemPaths[index - kFeedbackCrossfader];
    // Negative indices and those past the system addresses get an empty path.
    if (index < 0 || index >= kFeedbackCrossfader) return {};
    // Index 47 gives track 47 / 21 + 1 = 3 and field 5, so /morux/track/3/param/1.
    const int track = index / kTrackFieldCount + 1;
    const int field = index % kTrackFieldCount;
    char path[48];
    if (field < 5)
        std::snprintf(path, sizeof path, "/morux/track/%d/%s", track, kTrackFields[field].name);
    else
        std::snprintf(path, sizeof path, "/morux/track/%d/param/%d", track, field - 4);
    return path;
}

}  // namespace morux

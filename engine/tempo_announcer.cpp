#include "tempo_announcer.h"

#include <algorithm>
#include <cmath>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr int kLargestFourteenBits = 16383;

// The controllers that set the tempo themselves (on any channel, as routed):
// their listeners have seen the change already.
bool setsTempo(int32_t message)
{
    if ((moruMidiStatus(message) & 0xF0) != 0xB0) return false;
    switch (moruMidiData1(message)) {
    case MORU_CC_SET_BPM:
    case MORU_CC_NUDGE_BPM:
    case MORU_CC_TEMPO_FINE_MSB:
    case MORU_CC_TEMPO_FINE_LSB: return true;
    default: return false;
    }
}

}  // namespace

void TempoAnnouncer::collect(EventList &frame)
{
    if (pendingSixteenths_ == 0) return;
    // A frame that brings a tempo controller already (a replayed record holds
    // the pair this announced in the rehearsal) needs no second one.
    if (std::any_of(frame.items(), frame.items() + frame.count(), setsTempo)) {
        pendingSixteenths_ = 0;
        return;
    }
    const int status = 0xB0 | MORU_SYSTEM_CHANNEL;
    frame.push(moruPackMidi(status, MORU_CC_TEMPO_FINE_MSB, pendingSixteenths_ >> 7));
    frame.push(moruPackMidi(status, MORU_CC_TEMPO_FINE_LSB, pendingSixteenths_ & 0x7F));
    pendingSixteenths_ = 0;
}

void TempoAnnouncer::frameRouted(const int32_t *messages, int count)
{
    const float bpm = clock_.bpm();
    if (bpm == lastBpm_) return;
    lastBpm_ = bpm;
    if (std::any_of(messages, messages + count, setsTempo) || !std::isfinite(bpm)) return;
    pendingSixteenths_ = std::clamp(static_cast<int>(std::lround(bpm * 16.0f)), 1, kLargestFourteenBits);
}

}  // namespace morux

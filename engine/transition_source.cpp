/*
 * Each frame, collect first applies any stop requests already in the frame, then steps every
 * active fade and, once a beat has been crossed, pushes the held slot changes. frameRouted reads
 * the routed frame's control changes back as new requests. pushUnlessThere skips a value that the
 * frame or track already gives; a false return leaves the step pending for a later frame.
 * Per-track state lives in perTrack_, while lastBeat_ and started_ carry beat detection from one
 * collect to the next.
 */
#include "transition_source.h"

#include <algorithm>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr int kControlChange = 0xB0;
constexpr int kLastSlot = 127;

// Only the status's high nibble is compared, so a control change on any channel matches.
bool isControlChange(int32_t message) { return (moruMidiStatus(message) & 0xF0) == kControlChange; }

int currentValue(const Track &track, int controller)
{
    switch (controller) {
    case MORU_CC_VOLUME: return track.volume();
    case MORU_CC_CROSSFADE: return track.crossfade();
    case MORU_CC_TEXTURE: return track.textureIndex();
    // Every controller not listed reads the effect slot; callers pass only volume, crossfade,
    // texture or effect.
    default: return track.effectIndex();
    }
}

}  // namespace

TransitionSource::TransitionSource(Track *const *tracks, int trackCount, const EngineClock &clock)
    : tracks_(tracks), trackCount_(std::min(trackCount, kMaxTracks)), clock_(clock)
{
}

double TransitionSource::beatNow() const { return beatPosition(clock_.time(), clock_.bpm()); }

bool TransitionSource::pushUnlessThere(EventList &frame, int track, int controller, int value) const
{
    int after = currentValue(*tracks_[track], controller);
    const int lastChannel = trackCount_ - 1;
    for (int i = 0; i < frame.count(); ++i) {
        const int32_t message = frame.at(i);
        // Channels above the last track count as the last track, as in stopWhereAsked and
        // frameRouted. The last matching message wins: volume 40 then 60 on track 2, with a step
        // of 60, pushes nothing.
        if (isControlChange(message) && moruMidiData1(message) == controller &&
            std::min(moruMidiStatus(message) & 0x0F, lastChannel) == track)
            after = moruMidiData2(message);
    }
    // Returning true without a push counts as delivered, so the caller clears or ends what it was
    // waiting on.
    if (after == value) return true;
    if (frame.full()) return false;
    return frame.push(moruPackMidi(kControlChange | track, controller, value));
}

// A fade ends once its target is in a frame, so that a full frame delays
// the last step rather than losing it.
void TransitionSource::stepFade(EventList &frame, int track, BeatFade &fade, int controller, double now)
{
    const int level = fade.advance(now);
    if (pushUnlessThere(frame, track, controller, level) && fade.landed()) {
        fade.stop();
        if (controller == MORU_CC_VOLUME) tracks_[track]->setFadeTarget(Track::kNoFade);
    }
}

// A stop in this frame acts before the steps, so that a hand taking the
// slider (the surface sends the stop, then the level) is not overwritten by
// one more step of the fade in the same frame.
void TransitionSource::stopWhereAsked(const EventList &frame)
{
    for (int i = 0; i < frame.count(); ++i) {
        const int32_t message = frame.at(i);
        if (!isControlChange(message) || moruMidiData1(message) != MORU_CC_STOP_TRANSITIONS) continue;
        const int track = std::min(moruMidiStatus(message) & 0x0F, trackCount_ - 1);
        TrackTransitions &at = perTrack_[static_cast<size_t>(track)];
        at.volume.stop();
        at.crossfade.stop();
        at.texture = at.effect = kNothingHeld;
        at.cutDue = false;
        tracks_[track]->setFadeTarget(Track::kNoFade);
    }
}

void TransitionSource::collect(EventList &frame)
{
    stopWhereAsked(frame);
    const double now = beatNow();
    // The first call never counts as a new beat, because lastBeat_ holds no earlier time yet.
    const bool onNewBeat = started_ && crossesBeat(lastBeat_, now);
    started_ = true;
    lastBeat_ = now;
    for (int t = 0; t < trackCount_; ++t) {
        TrackTransitions &at = perTrack_[static_cast<size_t>(t)];
        if (at.volume.active()) stepFade(frame, t, at.volume, MORU_CC_VOLUME, now);
        if (at.crossfade.active()) stepFade(frame, t, at.crossfade, MORU_CC_CROSSFADE, now);
        // Latched, so a change that found the frame full goes out in a later frame without waiting
        // for another beat.
        at.cutDue = at.cutDue || onNewBeat;
        if (!at.cutDue) continue;
        if (at.texture != kNothingHeld && pushUnlessThere(frame, t, MORU_CC_TEXTURE, at.texture))
            at.texture = kNothingHeld;
        if (at.effect != kNothingHeld && pushUnlessThere(frame, t, MORU_CC_EFFECT, at.effect))
            at.effect = kNothingHeld;
        // Stays true only while a texture or effect change is still held.
        at.cutDue = at.texture != kNothingHeld || at.effect != kNothingHeld;
    }
}

void TransitionSource::request(int track, int controller, int value, double now)
{
    TrackTransitions &at = perTrack_[static_cast<size_t>(track)];
    switch (controller) {
    case MORU_CC_FADE_VOLUME: {
        const FadeRequest fade = fadeRequestFromValue(value);
        // The fade runs from the track's volume at the moment of the request.
        at.volume.start(tracks_[track]->volume(), fade.target, fade.beats, now);
        tracks_[track]->setFadeTarget(fade.target);
        break;
    }
    case MORU_CC_FADE_CROSSFADE: {
        const FadeRequest fade = fadeRequestFromValue(value);
        // One crossfade request starts a fade on every track, each from its own current crossfade.
        for (int t = 0; t < trackCount_; ++t)
            perTrack_[static_cast<size_t>(t)].crossfade.start(tracks_[t]->crossfade(), fade.target, fade.beats, now);
        break;
    }
    // Values above the last slot are held as slot 127.
    case MORU_CC_TEXTURE_ON_BEAT: at.texture = std::min(value, kLastSlot); break;
    case MORU_CC_EFFECT_ON_BEAT: at.effect = std::min(value, kLastSlot); break;
    default: break;
    }
}

void TransitionSource::frameRouted(const int32_t *messages, int count)
{
    const double now = beatNow();
    for (int i = 0; i < count; ++i) {
        if (!isControlChange(messages[i])) continue;
        const int track = std::min(moruMidiStatus(messages[i]) & 0x0F, trackCount_ - 1);
        // Controllers other than the four request ones fall to the default case and are ignored.
        request(track, moruMidiData1(messages[i]), moruMidiData2(messages[i]), now);
    }
}

}  // namespace morux

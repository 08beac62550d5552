// Beat-locked transitions as a control source: volume fades (controller 90,
// per track), crossfades of all tracks (91), slot changes held until the
// next beat (92 texture, 93 effect), and the stop of a track's transitions
// (94). It reads the requests from the routed
// frame and plays them as ordinary messages into later frames: controller 7
// or 8 on the track's channel at each step of a fade, 53 or 52 in the frame
// that crosses the beat. So the monitor, the MIDI output, OSC feedback and
// the record see every step, as if a hand had moved the slider.
//
// A record therefore holds both the request and its steps, and a replay
// delivers both. The replay acts on the request (the fade runs again from
// the clock) and this source adds only what the frame does not already
// bring: before pushing a step it looks at the value the track will have
// once the frame's messages are routed (the last 7/8/52/53 for that channel
// already in the list, else the track's own), and pushes nothing when that is
// the step's value. A replay at the recorded timing thus adds no message,
// and one that runs at another frame rate still lands each fade on its beat.
//
// Registered last of the sources, so that its collect sees every message the
// others put in the frame. Main thread only; allocates nothing per frame.
#pragma once

#include <array>
#include <cstdint>

#include "beat_transition.h"
#include "control_source.h"
#include "engine_clock.h"
#include "track.h"

namespace morux {

class TransitionSource : public ControlSource {
public:
    static constexpr int kMaxTracks = 16;
    static constexpr int kNothingHeld = -1;

    // tracks[0..trackCount) (trackCount <= kMaxTracks) and clock are not owned.
    TransitionSource(Track *const *tracks, int trackCount, const EngineClock &clock);

    const char *name() const override { return "transitions"; }
    void collect(EventList &frame) override;
    void frameRouted(const int32_t *messages, int count) override;

    const BeatFade &volumeFade(int track) const { return perTrack_[static_cast<size_t>(track)].volume; }
    const BeatFade &crossfade(int track) const { return perTrack_[static_cast<size_t>(track)].crossfade; }
    int heldTexture(int track) const { return perTrack_[static_cast<size_t>(track)].texture; }
    int heldEffect(int track) const { return perTrack_[static_cast<size_t>(track)].effect; }

private:
    struct TrackTransitions {
        BeatFade volume;
        BeatFade crossfade;
        int texture = kNothingHeld;
        int effect = kNothingHeld;
        bool cutDue = false;  // the beat has come; waiting for room in the frame
    };

    double beatNow() const;
    void stopWhereAsked(const EventList &frame);
    void request(int track, int controller, int value, double now);
    // Pushes controller = value on the track's channel unless the frame or
    // the track already gives it that value. False when the frame is full
    // (nothing pushed, nothing counted as dropped): the step waits for a
    // frame with room.
    bool pushUnlessThere(EventList &frame, int track, int controller, int value) const;
    void stepFade(EventList &frame, int track, BeatFade &fade, int controller, double now);

    Track *const *tracks_;
    int trackCount_;
    const EngineClock &clock_;
    std::array<TrackTransitions, kMaxTracks> perTrack_{};
    double lastBeat_ = 0.0;
    bool started_ = false;
};

}  // namespace morux

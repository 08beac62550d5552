// Beat-locked transitions, GL-free: the value conventions of controllers
// 90 to 93 and the arithmetic of a fade that lands on a beat of the tempo
// clock. engine/transition_source.h plays them into the frame list.
#pragma once

namespace morux {

// The clock's position in beats: time x bpm / 60 (beat n starts at
// n x 60 / bpm seconds after the clock's start, as the effects see it).
double beatPosition(float time, float bpm);

// Whether a frame whose beat position is `beat`, after a frame at
// `previous`, is the first frame of a beat: the whole beat number changed
// (a restart or a phase move that sets the clock back counts, since it lands
// the clock on a new beat too).
bool crossesBeat(double previous, double beat);

// Controller 90 / 91's value: below 64 a fade to 0 (to bus A), 64 and above
// a fade to 127 (to bus B); the value's low six bits give the length,
// 0..4 = 1, 2, 4, 8, 16 beats, anything larger 16 beats. So 0-4 fade out
// over 1-16 beats, 64-68 fade in over 1-16 beats.
struct FadeRequest {
    int target;  // 0 or 127
    int beats;   // 1, 2, 4, 8 or 16
};
FadeRequest fadeRequestFromValue(int value);

// One fade of a 0..127 level, in beats of the clock.
class BeatFade {
public:
    bool active() const { return active_; }
    int target() const { return to_; }
    // Starts from level `from` at beat position `now`; the fade ends on the
    // whole beat nearest to now + beats (never at or before now), so it
    // lands on the beat even when started between two.
    void start(int from, int to, int beats, double now);
    // The level at beat position `now` (between start and end, linear,
    // rounded to the nearest step); at or after the end, the target. A
    // position before the last one asked (the clock set back) carries the
    // fade on from where it stands, over the beats it still had, to the
    // nearest whole beat again.
    int advance(double now);
    // Whether the last position asked was at or after the end; the caller
    // stops the fade once the target is delivered.
    bool landed() const { return lastBeat_ >= endBeat_; }
    void stop() { active_ = false; }

    double startBeat() const { return startBeat_; }
    double endBeat() const { return endBeat_; }

private:
    int levelAt(double now) const;

    bool active_ = false;
    int from_ = 0;
    int to_ = 0;
    double startBeat_ = 0.0;
    double endBeat_ = 0.0;
    double lastBeat_ = 0.0;
};

}  // namespace morux

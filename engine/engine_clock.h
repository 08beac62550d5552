// The tempo and frame clock, on the millisecond timer, or, for the offline
// render, on a frame counter: frame k at exactly k / fps seconds.
#pragma once

#include <cstdint>
#include <functional>

namespace morux {

class EngineClock {
public:
    using TimeSource = std::function<uint32_t()>;

    // start and last tick = now; bpm 120, beatPeriod 1.
    explicit EngineClock(TimeSource now);

    // From the next tick on, the clock follows a frame counter instead of the
    // timer: each tick is one frame later, frameTime exactly 1 / framesPerSecond,
    // and time (restart and beat phase included) counts in frames, so a
    // rendering that takes longer or shorter than real time sees the same
    // times. The first tick after this call is frame 0, at time 0.
    void followFrames(int framesPerSecond);
    bool followsFrames() const { return framesPerSecond_ > 0; }

    // frameTime = whole milliseconds since the last tick; time = since start.
    void tick();
    // time counts again from 0 at the next tick.
    void restart();
    // bpm = 4 * v.
    void setBpm(int v);
    // bpm += (v - 63) / 63.
    void nudgeBpm(int v);
    void setBeatPeriod(int v);
    // beatPeriod = 1 / v (v = 0 gives an infinite period).
    void setBeatDivisor(int v);

    // Moves the time origin so that the tempo cycle (beatPeriod x 60 / bpm
    // seconds) is at fraction (0 to 1) of its length now; nothing while the
    // cycle is not a positive, finite length.
    void setBeatPhase(float fraction);

    float bpm() const { return bpm_; }
    void setBpmValue(float bpm) { bpm_ = bpm; }
    float beatPeriod() const { return beatPeriod_; }
    float frameTime() const { return frameTime_; }
    float time() const { return time_; }
    // Seconds since start, measured now.
    float secondsSinceStart() const;

private:
    // Seconds of the frame counter now (the frame of the last tick).
    double frameSeconds() const { return static_cast<double>(frame_) / framesPerSecond_; }

    TimeSource now_;
    uint32_t lastTick_;
    uint32_t start_;
    float bpm_ = 120.0f;
    float beatPeriod_ = 1.0f;
    float frameTime_ = 0.0f;
    float time_ = 0.0f;
    float nudgeStep_ = 1.0f / 63.0f;
    int framesPerSecond_ = 0;  // 0: the timer drives the clock
    int64_t frame_ = -1;       // the frame of the last tick
    double frameStart_ = 0.0;  // the time origin in frame-counter seconds
};

}  // namespace morux

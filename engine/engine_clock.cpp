/*
 * Keeps tempo and show time in one of two modes. With no frame rate set, tick and the other time
 * queries read the injected millisecond source against the recorded start and last tick. After
 * followFrames, tick advances a frame counter and times are frames divided by the rate, measured
 * from frameStart_. restart and setBeatPhase move whichever origin the current mode uses.
 */
#include "engine_clock.h"

#include <cmath>
#include <utility>

namespace morux {

// now_ is declared before lastTick_ and start_, so it is already moved in when they read it, and
// both take the same single reading.
EngineClock::EngineClock(TimeSource now) : now_(std::move(now)), lastTick_(now_()), start_(lastTick_) {}

void EngineClock::followFrames(int framesPerSecond)
{
    framesPerSecond_ = framesPerSecond;
    // The frame starts at -1 because tick increments before reading, so the first tick lands on
    // frame 0 and time 0.
    frame_ = -1;
    frameStart_ = 0.0;
}

void EngineClock::tick()
{
    if (followsFrames()) {
        ++frame_;
        frameTime_ = static_cast<float>(1.0 / framesPerSecond_);
        time_ = static_cast<float>(frameSeconds() - frameStart_);
        return;
    }
    const uint32_t now = now_();
    // Unsigned subtraction wraps, so a timer rollover still gives the small true gap: last tick
    // 4294967290 and now 6 give 12 ms, 0.012 s.
    frameTime_ = static_cast<float>(static_cast<uint32_t>(now - lastTick_)) * 0.001f;
    lastTick_ = now;
    time_ = static_cast<float>(static_cast<uint32_t>(now - start_)) * 0.001f;
}

void EngineClock::restart()
{
    if (followsFrames()) frameStart_ = frameSeconds();
    else start_ = now_();
}

void EngineClock::setBpm(int v) { bpm_ = static_cast<float>(v * 4); }

// With the default step, v 63 leaves bpm unchanged, v 127 adds 64/63 (about 1.016) and v 0
// subtracts 1.
void EngineClock::nudgeBpm(int v) { bpm_ += static_cast<float>(v - 63) * nudgeStep_; }

void EngineClock::setBeatPeriod(int v) { beatPeriod_ = static_cast<float>(v); }

void EngineClock::setBeatDivisor(int v) { beatPeriod_ = 1.0f / static_cast<float>(v); }

void EngineClock::setBeatPhase(float fraction)
{
    // bpm 120 with beatPeriod 1 gives a 0.5 s cycle, so fraction 0.5 moves the origin 0.25 s back;
    // bpm 0 or a zero divisor gives an infinite cycle, which is skipped.
    const float cycle = beatPeriod_ * 60.0f / bpm_;
    if (!(cycle > 0.0f) || !std::isfinite(cycle)) return;
    if (followsFrames()) {
        frameStart_ = frameSeconds() - static_cast<double>(fraction) * static_cast<double>(cycle);
        return;
    }
    const double milliseconds = static_cast<double>(fraction) * static_cast<double>(cycle) * 1000.0;
    start_ = now_() - static_cast<uint32_t>(std::lround(milliseconds));
}

float EngineClock::secondsSinceStart() const
{
    if (followsFrames()) return static_cast<float>(frameSeconds() - frameStart_);
    return static_cast<float>(static_cast<uint32_t>(now_() - start_)) * 0.001f;
}

}  // namespace morux

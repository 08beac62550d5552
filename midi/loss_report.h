// Counts lost messages of one kind and tells about them on stderr at most once
// a second, so a flood cannot flood the terminal too.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace morux {

class LossReport {
public:
    using Clock = std::chrono::steady_clock;

    // what completes "midiport: N MIDI messages <what>".
    explicit LossReport(const char *what) : what_(what) {}

    void add(uint64_t count) { pending_ += count; }

    void reportIfDue(Clock::time_point now)
    {
        if (pending_ == 0) return;
        if (reported_ && now - lastReport_ < std::chrono::seconds(1)) return;
        std::fprintf(stderr, "midiport: %llu MIDI messages %s\n", static_cast<unsigned long long>(pending_), what_);
        pending_ = 0;
        reported_ = true;
        lastReport_ = now;
    }

private:
    const char *what_;
    uint64_t pending_ = 0;
    bool reported_ = false;
    Clock::time_point lastReport_{};
};

}  // namespace morux

// Frames for the Link tests: one every 5 ms, as a fast display would run
// them, until a condition holds or the time is up.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace morux::test {

inline bool runFramesUntil(const std::function<void()> &frame, const std::function<bool()> &done,
                           std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace morux::test

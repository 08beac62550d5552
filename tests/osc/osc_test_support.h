// Shared by the OSC tests: the ports of this area (19000-19099, 127.0.0.1)
// and waiting on a ring with the patience a loaded machine needs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "spsc_ring.h"

namespace morux::test {

constexpr int kOscServerPort = 19000;    // osc_server_test: 19000..19019
constexpr int kOscFeedbackPort = 19020;  // osc_feedback_test: 19020..19029

// Polls until done() or timeout; answers done().
inline bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Takes what the ring holds until count messages arrived or timeout.
inline std::vector<int32_t> takeMessages(SpscRing<int32_t> &ring, size_t count,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    std::vector<int32_t> out;
    waitFor(
        [&] {
            int32_t m = 0;
            while (ring.pop(m)) out.push_back(m);
            return out.size() >= count;
        },
        timeout);
    return out;
}

}  // namespace morux::test

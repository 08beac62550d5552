// A flood of OSC messages from liblo's client: RATE messages a second for
// SECONDS over UDP to 127.0.0.1:PORT, cycling over the 256 effect parameter
// addresses with changing values, the last 256 giving each its last value
// (((track x 16 + param) mod 128) / 127), so the receiver can check that the
// newest value of every control was applied.
//   osc_flood PORT RATE SECONDS
#include <lo/lo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string paramPath(int index)
{
    return "/morux/track/" + std::to_string(index / 16 + 1) + "/param/" + std::to_string(index % 16 + 1);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: osc_flood PORT RATE SECONDS\n");
        return 2;
    }
    lo_address to = lo_address_new("127.0.0.1", argv[1]);
    const long rate = std::atol(argv[2]);
    const double seconds = std::atof(argv[3]);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The last 256 messages of the flood give every control its last value.
    const long total = std::max(256L, static_cast<long>(seconds * static_cast<double>(rate)));
    long sent = 0;
    // Sends in slices of 1 ms, catching up with the rate after any stall.
    while (sent < total) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const long due = std::min(total, static_cast<long>(elapsed * static_cast<double>(rate)));
        for (; sent < due; ++sent) {
            const int index = static_cast<int>(sent % 256);
            const float value = sent >= total - 256 ? static_cast<float>(index % 128) / 127.0f
                                                    : static_cast<float>(sent % 97) / 96.0f;
            lo_send(to, paramPath(index).c_str(), "f", value);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("sent %ld messages in %.1f s, the last 256 the last values\n", sent,
                std::chrono::duration<double>(Clock::now() - start).count());
    lo_address_free(to);
    return 0;
}

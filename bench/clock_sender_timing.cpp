// The MIDI clock out's own timing, without JACK: ClockSender at 120 BPM for
// SECONDS, each pulse stamped on the monotonic clock as the sender hands it
// over. Prints the fitted tempo and the worst error of one pulse spacing, as
// bench/midi_jack_bench.sh's client does for the pulses it receives through
// JACK, so the two show what the sender's thread adds and what the transport
// adds.
//   clock_sender_timing [SECONDS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "clock_sender.h"
#include "deadline_sleep.h"

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::vector<int64_t> pulses;
    pulses.reserve(static_cast<size_t>(seconds * 48.0) + 64);
    morux::ClockTempo tempo;
    morux::ClockSender sender;
    sender.start(
        [&pulses](const unsigned char *bytes, size_t) {
            if (bytes[0] == 0xF8 && pulses.size() < pulses.capacity()) pulses.push_back(morux::monotonicNanoseconds());
        },
        tempo);  // 120 BPM
    morux::sleepUntil(morux::monotonicNanoseconds() + static_cast<int64_t>(seconds * 1e9));
    sender.stop();

    // Least-squares period over the pulses, and the worst spacing against it.
    const size_t n = pulses.size();
    if (n < 10) {
        std::printf("clock_sender_timing: only %zu pulses\n", n);
        return 1;
    }
    double meanX = (static_cast<double>(n) - 1.0) / 2.0, meanY = 0.0;
    for (int64_t t : pulses) meanY += static_cast<double>(t - pulses[0]) / static_cast<double>(n);
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) - meanX;
        num += x * (static_cast<double>(pulses[i] - pulses[0]) - meanY);
        den += x * x;
    }
    const double period = num / den;  // ns
    std::vector<double> errors;
    for (size_t i = 1; i < n; ++i) errors.push_back(std::fabs(static_cast<double>(pulses[i] - pulses[i - 1]) - period));
    std::sort(errors.begin(), errors.end());
    const size_t over = static_cast<size_t>(errors.end() - std::upper_bound(errors.begin(), errors.end(), 1e6));
    std::printf("sender_thread pulses %zu\n", n);
    std::printf("sender_thread clock_out_bpm %.4f\n", 60e9 / (period * 24.0));
    std::printf("sender_thread clock_out_worst_spacing_error_ms %.3f\n", errors.back() / 1e6);
    std::printf("sender_thread p99_spacing_error_ms %.3f\n", errors[errors.size() * 99 / 100] / 1e6);
    std::printf("sender_thread spacings_over_1ms %zu\n", over);
    return 0;
}

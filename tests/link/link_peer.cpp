// A small Link peer built from the library's headers, for the end-to-end
// test against a running morux (all on 127.0.0.1):
//   link_peer follow REPLY_PORT   sets the session to 133 bpm; morux's OSC
//                                 feedback must show it within 1 s
//   link_peer propose OSC_PORT    sends /morux/tempo/bpm 140 to morux; the
//                                 session must take it within 1 s
//   link_peer alone REPLY_PORT OSC_PORT
//                                 sets 133 bpm; for 2 s morux (Link off) must
//                                 neither join nor follow; then a tempo sent
//                                 over OSC shows in the feedback (so it was
//                                 listening) and stays out of the session
//   link_peer toggle OSC_PORT     /morux/link 1 makes morux join, 0 leave
// Prints what it measured; exit status 0 when the expectation held.
#include "ableton_link.h"
#include <lo/lo.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The tempo morux reports on /morux/tempo/bpm.
struct Feedback {
    explicit Feedback(const char *port) : server(lo_server_new_with_proto(port, LO_UDP, nullptr))
    {
        lo_server_add_method(server, "/morux/tempo/bpm", "f", &Feedback::onBpm, this);
    }
    ~Feedback() { lo_server_free(server); }
    void poll() { while (lo_server_recv_noblock(server, 0) > 0) {} }
    static int onBpm(const char *, const char *, lo_arg **argv, int, lo_message, void *self)
    {
        static_cast<Feedback *>(self)->bpm = static_cast<double>(lo_hires_val(LO_FLOAT, argv[0]));
        return 0;
    }
    lo_server server;
    double bpm = 0.0;
};

void setTempo(ableton::Link &link, double bpm)
{
    auto state = link.captureAppSessionState();
    state.setTempo(bpm, link.clock().micros());
    link.commitAppSessionState(state);
}

void sendOsc(const char *port, const char *path, const char *types, double value)
{
    lo_address to = lo_address_new("127.0.0.1", port);
    if (types[0] == 'i')
        lo_send(to, path, "i", static_cast<int>(value));
    else
        lo_send(to, path, "f", static_cast<float>(value));
    lo_address_free(to);
}

}  // namespace

// How long a proposal may take to reach the session: 1 s, or
// LINK_PEER_PROPOSE_SECONDS where the program runs under the sanitizers (a
// frame there takes many times as long, and the proposal leaves in a frame).
std::chrono::seconds proposeWait()
{
    const char *seconds = std::getenv("LINK_PEER_PROPOSE_SECONDS");
    return std::chrono::seconds(seconds ? std::atoi(seconds) : 1);
}

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: link_peer follow|propose|alone|toggle PORT [OSC_PORT]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char *port = argv[2];
    ableton::Link link(100.0);
    link.enable(true);
    const auto joined = [&] { return link.numPeers() > 0; };

    if (mode == "follow" || mode == "alone") {
        Feedback feedback(port);
        const bool found = waitUntil(joined, std::chrono::seconds(mode == "follow" ? 20 : 2));
        if (mode == "alone" && found) {
            std::printf("FAIL: morux joined with Link off\n");
            return 1;
        }
        if (mode == "follow" && !found) {
            std::printf("FAIL: no peer within 20 s\n");
            return 1;
        }
        const auto set = Clock::now();
        setTempo(link, 133.0);
        const bool followed = waitUntil(
            [&] {
                feedback.poll();
                return std::fabs(feedback.bpm - 133.0) < 0.01;
            },
            std::chrono::seconds(mode == "follow" ? 1 : 2));
        if (mode == "alone") {
            if (followed || argc != 4) {
                std::printf("FAIL: morux followed the session with Link off (%.4f bpm)\n", feedback.bpm);
                return 1;
            }
            sendOsc(argv[3], "/morux/tempo/bpm", "f", 90.0);
            const bool heard = waitUntil(
                [&] {
                    feedback.poll();
                    return std::fabs(feedback.bpm - 90.0) < 0.01;
                },
                std::chrono::seconds(2));
            const double session = link.captureAppSessionState().tempo();
            const bool ok = heard && std::fabs(session - 133.0) < 0.01;
            std::printf("%s: morux did not follow 133 bpm; at %.4f after OSC 90, session still %.4f\n",
                        ok ? "ok" : "FAIL", feedback.bpm, session);
            return ok ? 0 : 1;
        }
        std::printf("%s: morux at %.4f bpm %.3f s after the session changed\n", followed ? "ok" : "FAIL",
                    feedback.bpm, seconds(Clock::now() - set));
        return followed ? 0 : 1;
    }
    if (mode == "propose") {
        if (!waitUntil(joined, std::chrono::seconds(20))) {
            std::printf("FAIL: no peer within 20 s\n");
            return 1;
        }
        const auto sent = Clock::now();
        sendOsc(port, "/morux/tempo/bpm", "f", 140.0);
        const bool taken = waitUntil([&] { return std::fabs(link.captureAppSessionState().tempo() - 140.0) < 0.01; },
                                     proposeWait());
        std::printf("%s: session at %.4f bpm %.3f s after the OSC message\n", taken ? "ok" : "FAIL",
                    link.captureAppSessionState().tempo(), seconds(Clock::now() - sent));
        return taken ? 0 : 1;
    }
    if (mode == "toggle") {
        if (waitUntil(joined, std::chrono::seconds(2))) {
            std::printf("FAIL: morux joined before the switch\n");
            return 1;
        }
        sendOsc(port, "/morux/link", "i", 1);
        const bool on = waitUntil(joined, std::chrono::seconds(20));
        sendOsc(port, "/morux/link", "i", 0);
        const bool off = on && waitUntil([&] { return link.numPeers() == 0; }, std::chrono::seconds(20));
        std::printf("%s: joined %d, left %d\n", on && off ? "ok" : "FAIL", on, off);
        return on && off ? 0 : 1;
    }
    std::fprintf(stderr, "link_peer: unknown mode %s\n", mode.c_str());
    return 2;
}

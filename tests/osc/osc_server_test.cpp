// The OSC server with liblo's own client on UDP and TCP: messages, bundles
// with time tags, bad input counted, a full ring coalesced, a port in use.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moruControllers.h"
#include "moruMidiEvents.h"
#include "osc_server.h"
#include "osc_test_support.h"

namespace morux {
namespace {

using test::takeMessages;
using test::waitFor;

// Packs a MIDI control change through moruPackMidi: the status byte is 0xB0 ORed with the channel
// (0-15), so cc(1, 7, 127) has status 0xB1, controller 7 and value 127.
int32_t cc(int channel, int controller, int value) { return moruPackMidi(0xB0 | channel, controller, value); }

struct Client {
    explicit Client(int port, int proto = LO_UDP)
        : address(lo_address_new_with_proto(proto, "127.0.0.1", std::to_string(port).c_str()))
    {
    }
    ~Client() { lo_address_free(address); }
    lo_address address;
};

// Sends the bytes as a single UDP datagram from a fresh socket, past liblo, so the server gets
// input that no OSC client would build.
void sendRaw(int port, const std::string &bytes)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    close(fd);
}

lo_timetag inSeconds(double seconds)
{
    lo_timetag t;
    lo_timetag_now(&t);
    // Moves the fraction by the offset and carries whole seconds into sec: with frac at 0.75 s and
    // seconds -1.0, frac becomes -0.25, floor gives -1, sec drops by one and frac is set to 0.75 ×
    // 2^32.
    const double frac = static_cast<double>(t.frac) / 4294967296.0 + seconds;
    const double whole = std::floor(frac);
    t.sec = static_cast<uint32_t>(static_cast<int64_t>(t.sec) + static_cast<int64_t>(whole));
    t.frac = static_cast<uint32_t>((frac - whole) * 4294967296.0);
    return t;
}

// A server on a port of this test's range, feeding a ring of ringSize.
struct Served {
    // Each test passes its own offset, so its port is one of 19000..19019 and tests do not
    // collide.
    explicit Served(int offset, size_t ringSize = 1024)
        : port(test::kOscServerPort + offset), ring(ringSize), server(port, ring)
    {
    }
    // The members are built in declaration order, so port and ring already hold their values when
    // server is constructed from them.
    int port;
    SpscRing<int32_t> ring;
    OscServer server;
};

// A bundle of a float message and an int message, due in seconds (< 0: late).
int sendBundle(lo_address to, double seconds, const char *floatPath, float f, const char *intPath, int i)
{
    lo_bundle bundle = lo_bundle_new(inSeconds(seconds));
    lo_message first = lo_message_new(), second = lo_message_new();
    lo_message_add_float(first, f);
    lo_message_add_int32(second, i);
    lo_bundle_add_message(bundle, floatPath, first);
    lo_bundle_add_message(bundle, intPath, second);
    const int sent = lo_send_bundle(to, bundle);
    lo_bundle_free_recursive(bundle);
    return sent;
}

TEST(OscServer, UdpAndTcpMessagesBecomeControllerMessages)
{
    Served served(0);
    auto &[port, ring, server] = served;
    ASSERT_TRUE(server.listening());
    Client udp(port), tcp(port, LO_TCP);
    ASSERT_EQ(lo_send(udp.address, "/morux/track/2/volume", "f", 1.0f) > 0, true);
    // Track 2 maps to channel 1 and volume to controller 7; the float 1.0 arrives as 127.
    EXPECT_EQ(takeMessages(ring, 1), std::vector<int32_t>{cc(1, 7, 127)});
    ASSERT_GT(lo_send(tcp.address, "/morux/tempo/bpm", "d", 128.5), 0);
    // A double sent over TCP becomes two messages, which arrive in this order.
    EXPECT_EQ(takeMessages(ring, 2), (std::vector<int32_t>{cc(15, 26, 16), cc(15, 27, 8)}));
    ASSERT_GT(lo_send(tcp.address, "/morux/track/1/effect", "i", 3), 0);
    EXPECT_EQ(takeMessages(ring, 1), std::vector<int32_t>{cc(0, 52, 3)});
    // Both transports count toward the same total: one UDP message and two TCP messages make 3.
    EXPECT_EQ(server.total(OscServer::kReceived), 3u);
}

TEST(OscServer, BundlesArriveWholeAtTheirTimeTags)
{
    Served served(1);
    auto &[port, ring, server] = served;
    ASSERT_TRUE(server.listening());
    Client udp(port);

    // Late (a second ago): at once, in order.
    ASSERT_GT(sendBundle(udp.address, -1.0, "/morux/track/1/volume", 0.0f, "/morux/track/1/texture", 5), 0);
    // A tag already in the past is applied at once, and the messages keep their bundle order.
    EXPECT_EQ(takeMessages(ring, 2), (std::vector<int32_t>{cc(0, 7, 0), cc(0, 53, 5)}));

    // 400 ms ahead: nothing before, both together after.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_GT(sendBundle(udp.address, 0.4, "/morux/track/4/side", 1.0f, "/morux/select", 7), 0);
    const std::vector<int32_t> got = takeMessages(ring, 2);
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(got, (std::vector<int32_t>{cc(3, 10, 127), cc(15, 20, 6)}));
    // The bound is 10 ms below the tag's 400 ms to allow for timing between the system clock
    // behind the tag and the steady clock measuring the wait.
    EXPECT_GE(waited, std::chrono::milliseconds(390));
}

TEST(OscServer, BadInputIsCountedAndTheServerGoesOn)
{
    Served served(2);
    auto &[port, ring, server] = served;
    ASSERT_TRUE(server.listening());
    Client udp(port);
    // The counts checked below come from these lines: the unknown path, a string argument and two
    // floats as bad arguments, 7.0 as clamped, the 40000-byte datagram as oversized, and the two
    // raw byte strings as malformed.
    lo_send(udp.address, "/morux/nothing", "f", 1.0f);
    lo_send(udp.address, "/morux/track/1/volume", "s", "loud");
    lo_send(udp.address, "/morux/track/1/volume", "ff", 1.0f, 2.0f);
    lo_send(udp.address, "/morux/track/1/volume", "f", 7.0f);  // clamped, still applied
    sendRaw(port, std::string("\x01\x02garbage, not OSC\xff", 20));
    sendRaw(port, std::string(40000, 'x'));
    // The length is passed explicitly so the embedded zero bytes are kept: 21 path characters
    // padded to 24, then ",f" padded to 28, leave one byte for a float argument that needs four.
    sendRaw(port, std::string("/morux/track/1/volume\0\0\0,f\0\0\x3f", 29));  // cut short
    lo_send(udp.address, "/morux/track/1/side", "f", 1.0f);  // still served
    // Only the clamped volume and the side message reach the ring.
    const std::vector<int32_t> got = takeMessages(ring, 2);
    EXPECT_EQ(got, (std::vector<int32_t>{cc(0, 7, 127), cc(0, 10, 127)}));
    EXPECT_EQ(server.total(OscServer::kUnknownAddress), 1u);
    EXPECT_EQ(server.total(OscServer::kBadArguments), 2u);
    EXPECT_EQ(server.total(OscServer::kClamped), 1u);
    EXPECT_EQ(server.total(OscServer::kOversized), 1u);
    EXPECT_EQ(server.total(OscServer::kMalformed), 2u);
}

TEST(OscServer, AFullRingKeepsTheNewestValueOfEveryControl)
{
    // Nothing pops the ring until the drain below, so a ring of 4 cannot hold the 402 messages one
    // by one.
    Served served(3, 4);  // the frame is not draining
    auto &[port, ring, server] = served;
    ASSERT_TRUE(server.listening());
    Client tcp(port, LO_TCP);  // TCP: none of the burst is lost on the way
    for (int v = 0; v < 200; ++v) {
        lo_send(tcp.address, "/morux/track/1/effect", "i", v % 100);
        lo_send(tcp.address, "/morux/track/2/effect", "i", 100 - v % 100);
    }
    lo_send(tcp.address, "/morux/track/1/effect", "i", 42);
    lo_send(tcp.address, "/morux/track/2/effect", "i", 43);
    // The drain starts only after all 402 messages are received, so every merge has already
    // happened against the full ring.
    ASSERT_TRUE(waitFor([&] { return server.total(OscServer::kReceived) == 402; }));
    // Now drain like frames would: the last value of each control comes last.
    int last[2] = {-1, -1};
    std::vector<int32_t> got = takeMessages(ring, 1000, std::chrono::milliseconds(500));
    // The low bit of the status is the channel, 0 for track 1 and 1 for track 2, so the last value
    // seen for each track is what remains after the drain in order.
    for (const int32_t m : got) last[moruMidiStatus(m) & 1] = moruMidiData2(m);
    EXPECT_EQ(last[0], 42);
    EXPECT_EQ(last[1], 43);
    EXPECT_LT(got.size(), 402u);
    // Every message received but not taken from the ring counts as coalesced.
    EXPECT_EQ(server.total(OscServer::kCoalesced), 402u - got.size());
}

TEST(OscServer, APortInUseLeavesTheServerOff)
{
    const int port = test::kOscServerPort + 4;
    SpscRing<int32_t> ring(16);
    OscServer first(port, ring);
    ASSERT_TRUE(first.listening());
    testing::internal::CaptureStderr();
    OscServer second(port, ring);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(second.listening());
    // The second server reports its failure on stderr in exactly one line, naming port 19004
    // (19000 + 4).
    EXPECT_NE(said.find("cannot listen on UDP port 19004"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace morux

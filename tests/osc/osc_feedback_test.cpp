// OSC feedback received by a liblo server: one message per address per frame
// with the frame's last value, the tempo from the clock, the crossfader when
// every track agrees, and a malformed target refused.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "moruMidiEvents.h"
#include "osc_feedback.h"
#include "osc_test_support.h"

namespace morux {
namespace {

int32_t cc(int channel, int controller, int value) { return moruPackMidi(0xB0 | channel, controller, value); }

// A receiving end: every message as "path type value".
class Receiver {
public:
    explicit Receiver(int port) : server_(lo_server_new_with_proto(std::to_string(port).c_str(), LO_UDP, nullptr))
    {
        lo_server_add_method(server_, nullptr, nullptr, &Receiver::onMessage, this);
    }
    ~Receiver() { lo_server_free(server_); }
    std::vector<std::string> take(size_t count)
    {
        test::waitFor([&] {
            while (lo_server_recv_noblock(server_, 0) > 0) {
            }
            return got_.size() >= count;
        });
        // A moment more: nothing further may arrive.
        for (int i = 0; i < 20; ++i) lo_server_recv_noblock(server_, 5);
        std::vector<std::string> out;
        out.swap(got_);
        return out;
    }

private:
    static int onMessage(const char *path, const char *types, lo_arg **argv, int, lo_message, void *self)
    {
        char line[96];
        if (types[0] == 'i')
            std::snprintf(line, sizeof line, "%s i %d", path, static_cast<int>(lo_hires_val(LO_INT32, argv[0])));
        else
            std::snprintf(line, sizeof line, "%s f %.4f", path, static_cast<double>(lo_hires_val(LO_FLOAT, argv[0])));
        static_cast<Receiver *>(self)->got_.push_back(line);
        return 0;
    }
    lo_server server_;
    std::vector<std::string> got_;
};

TEST(OscFeedback, OneMessagePerAddressPerFrameWithTheLastValue)
{
    Receiver receiver(test::kOscFeedbackPort);
    TempoReading tempo{128.0, 4.0, 0.0, 0.0};
    auto feedback = OscFeedback::create("127.0.0.1:" + std::to_string(test::kOscFeedbackPort), [&] { return tempo; });
    ASSERT_NE(feedback, nullptr);

    const int32_t frame1[] = {cc(0, 7, 10), cc(0, 7, 127), cc(2, 52, 5), cc(0, 1, 3), cc(15, 20, 2)};
    feedback->frameRouted(frame1, 5);
    EXPECT_EQ(receiver.take(5), (std::vector<std::string>{"/morux/track/1/volume f 1.0000", "/morux/track/3/effect i 5",
                                                          "/morux/select i 3", "/morux/tempo/bpm f 128.0000",
                                                          "/morux/tempo/beats f 4.0000"}));

    // Nothing changed: nothing sent. A tap changed the tempo: the new one is sent.
    feedback->frameRouted(nullptr, 0);
    EXPECT_TRUE(receiver.take(0).empty());
    tempo.bpm = 97.5;
    feedback->frameRouted(nullptr, 0);
    EXPECT_EQ(receiver.take(1), std::vector<std::string>{"/morux/tempo/bpm f 97.5000"});
    EXPECT_EQ(feedback->dropped(), 0u);
}

TEST(OscFeedback, CrossfaderWhenEveryTrackAgrees)
{
    Receiver receiver(test::kOscFeedbackPort + 1);
    auto feedback = OscFeedback::create("127.0.0.1:" + std::to_string(test::kOscFeedbackPort + 1), {});
    ASSERT_NE(feedback, nullptr);
    std::vector<int32_t> all;
    for (int t = 0; t < 16; ++t) all.push_back(cc(t, 8, 127));
    feedback->frameRouted(all.data(), 15);  // fifteen tracks: no crossfader yet
    EXPECT_EQ(receiver.take(15).size(), 15u);
    feedback->frameRouted(all.data() + 15, 1);
    EXPECT_EQ(receiver.take(2),
              (std::vector<std::string>{"/morux/track/16/crossfade f 1.0000", "/morux/crossfader f 1.0000"}));
}

TEST(OscFeedback, AMalformedTargetIsRefused)
{
    for (const char *target : {"nohost", "127.0.0.1:", ":9000", "127.0.0.1:port", "127.0.0.1:70000"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(OscFeedback::create(target, {}), nullptr) << target;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("is not host:port"), std::string::npos) << target;
    }
}

}  // namespace
}  // namespace morux

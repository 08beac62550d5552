// OSC as a control source of the engine: the server's messages enter the
// frame list in the frame they arrive, and the routed frame goes to the
// feedback. Configured from the environment:
//   MORUX_OSC_PORT   UDP and TCP port (default 9000; 0 turns OSC off)
//   MORUX_OSC_REPLY  host:port for feedback (unset: none)
#pragma once

#include <memory>
#include <string>

#include "control_source.h"
#include "osc_feedback.h"
#include "osc_server.h"
#include "spsc_ring.h"
#include "tempo_reading.h"

namespace morux {

class OscSource : public ControlSource {
public:
    static constexpr int kDefaultPort = 9000;
    static constexpr size_t kQueueCapacity = 16384;

    // port 0: no server; replyTo empty: no feedback.
    OscSource(int port, const std::string &replyTo, TempoReader reader);
    // From MORUX_OSC_PORT and MORUX_OSC_REPLY; a port that is not a number
    // 0..65535 is reported and OSC stays off.
    static std::unique_ptr<OscSource> fromEnvironment(TempoReader reader);

    const char *name() const override { return "osc"; }
    void collect(EventList &frame) override;
    void frameRouted(const int32_t *messages, int count) override;

    bool listening() const { return server_ && server_->listening(); }
    const OscServer *server() const { return server_.get(); }
    const OscFeedback *feedback() const { return feedback_.get(); }

private:
    SpscRing<int32_t> fromServer_{kQueueCapacity};
    std::unique_ptr<OscServer> server_;
    std::unique_ptr<OscFeedback> feedback_;
};

}  // namespace morux

/*
 * Wires an OscServer, an OscFeedback, both or neither into the engine: the server produces into
 * fromServer_, collect drains it into each frame, and frameRouted forwards the routed frame to the
 * feedback.
 */
#include "osc_source.h"

#include <cstdio>
#include <cstdlib>

namespace morux {

OscSource::OscSource(int port, const std::string &replyTo, TempoReader reader)
{
    // fromServer_ is declared before server_, so the ring exists when the server's thread starts
    // and is destroyed only after the server.
    if (port > 0) server_ = std::make_unique<OscServer>(port, fromServer_);
    // create may answer null, and frameRouted then does nothing.
    if (!replyTo.empty()) feedback_ = OscFeedback::create(replyTo, std::move(reader));
}

std::unique_ptr<OscSource> OscSource::fromEnvironment(TempoReader reader)
{
    int port = kDefaultPort;
    if (const char *text = std::getenv("MORUX_OSC_PORT")) {
        char *end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The whole text must parse as a number: "9000x", an empty value and "70000" all turn OSC
        // off.
        if (end == text || *end != '\0' || value < 0 || value > 65535) {
            std::fprintf(stderr, "osc: MORUX_OSC_PORT=%s is not a port number 0..65535; OSC off\n", text);
            port = 0;
        } else {
            port = static_cast<int>(value);
        }
    }
    const char *reply = std::getenv("MORUX_OSC_REPLY");
    return std::make_unique<OscSource>(port, reply ? reply : "", std::move(reader));
}

void OscSource::collect(EventList &frame)
{
    // What does not fit stays in the ring for the next frame.
    int32_t message = 0;
    while (!frame.full() && fromServer_.pop(message)) frame.push(message);
}

void OscSource::frameRouted(const int32_t *messages, int count)
{
    if (feedback_) feedback_->frameRouted(messages, count);
}

}  // namespace morux

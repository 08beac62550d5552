#include "live_midi.h"

#include <RtMidi.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "input_queue.h"
#include "midi_text_format.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr const char *kSequencerDevice = "/dev/snd/seq";
constexpr const char *kPortName = "morux";

void onInput(double, std::vector<unsigned char> *message, void *queue)
{
    static_cast<InputQueue *>(queue)->pushBytes(message->data(), message->size());
}

void countError(RtMidiError::Type, const std::string &, void *errors)
{
    ++*static_cast<std::atomic<uint64_t> *>(errors);
}

std::unique_ptr<RtMidiIn> listener(const std::string &clientName, InputQueue &queue)
{
    auto port = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName);
    port->ignoreTypes(false, false, false);  // real-time and exclusive messages are routed too
    port->setCallback(onInput, &queue);
    return port;
}

}  // namespace

bool midiSystemPresent(const char *side)
{
    // Checked first so that a machine without a sequencer gives one line, not ALSA's.
    if (access(kSequencerDevice, R_OK | W_OK) == 0) return true;
    std::fprintf(stderr, "midiport: no MIDI system (%s: %s), live MIDI %s off\n", kSequencerDevice,
                 std::strerror(errno), side);
    return false;
}

LiveInput::LiveInput() = default;
LiveInput::~LiveInput() = default;

bool LiveInput::open(InputQueue &queue)
{
    ports_.clear();
    try {
        auto virtualPort = listener("morux in", queue);
        const unsigned int present = virtualPort->getPortCount();
        for (unsigned int i = 0; i < present; ++i) {
            const std::string name = virtualPort->getPortName(i);
            try {
                auto device = listener("morux listen", queue);
                device->openPort(i, kPortName);
                ports_.push_back(std::move(device));
                std::fprintf(stderr, "midiport: listening to %s\n", name.c_str());
            } catch (const RtMidiError &error) {
                std::fprintf(stderr, "midiport: cannot listen to %s: %s\n", name.c_str(), error.what());
            }
        }
        virtualPort->openVirtualPort(kPortName);
        ports_.push_back(std::move(virtualPort));
    } catch (const RtMidiError &error) {
        std::fprintf(stderr, "midiport: no virtual MIDI input: %s\n", error.what());
        return false;
    }
    return true;
}

void LiveInput::close() { ports_.clear(); }

LiveOutput::LiveOutput() = default;
LiveOutput::~LiveOutput() = default;

bool LiveOutput::open()
{
    port_.reset();
    try {
        auto port = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "morux out");
        port->openVirtualPort(kPortName);
        port->setErrorCallback(countError, &errors_);
        port_ = std::move(port);
    } catch (const RtMidiError &error) {
        std::fprintf(stderr, "midiport: no virtual MIDI output: %s\n", error.what());
        return false;
    }
    return true;
}

void LiveOutput::close() { port_.reset(); }

void LiveOutput::send(const int32_t *messages, int count)
{
    if (!port_) return;
    for (int i = 0; i < count; ++i) {
        const int length = midiMessageLength(moruMidiStatus(messages[i]));
        if (length == 0) continue;
        const unsigned char bytes[3] = {static_cast<unsigned char>(moruMidiStatus(messages[i])),
                                        static_cast<unsigned char>(moruMidiData1(messages[i])),
                                        static_cast<unsigned char>(moruMidiData2(messages[i]))};
        port_->sendMessage(bytes, static_cast<size_t>(length));
    }
}

}  // namespace morux

/*
 * Picks the MIDI system and opens live ports on it. chooseMidiApi reads MORUX_MIDI_API and probes
 * the sequencer device and a JACK server. JackWatch holds an otherwise idle JACK client just to
 * hear of the server's shutdown. LiveInput opens one RtMidi input per port present plus a virtual
 * input, all feeding one Sinks. LiveOutput sends through either JackMidiOutput or an RtMidiOut
 * virtual port, with one mutex around every open, close and send; errors from either side add up
 * in errors_.
 */
#include "live_midi.h"

#include <RtMidi.h>
#include <jack/jack.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "clock_follower.h"
#include "input_queue.h"
#include "midi_text_format.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {

constexpr const char *kSequencerDevice = "/dev/snd/seq";
constexpr const char *kPortName = "morux";

// Seconds on the steady clock; only differences between calls carry meaning, which is what the
// clock follower's timing of arriving bytes needs.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// RtMidi's error callback: the error's type and text are ignored, and only the counter passed as
// user data rises.
void countError(RtMidiError::Type, const std::string &, void *errors)
{
    ++*static_cast<std::atomic<uint64_t> *>(errors);
}

// Every value other than Jack, None included, maps to ALSA.
RtMidi::Api rtMidiApi(MidiApi api) { return api == MidiApi::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA; }

// Opens and closes a throwaway client; openQuietJackClient passes JackNoStartServer, so probing
// never starts a server.
bool jackServerAnswers()
{
    jack_client_t *client = static_cast<jack_client_t *>(openQuietJackClient("morux probe"));
    if (!client) return false;
    jack_client_close(client);
    return true;
}

// On failure access sets errno, which sayNoSequencer prints.
bool sequencerPresent() { return access(kSequencerDevice, R_OK | W_OK) == 0; }

void sayNoSequencer(const char *side)
{
    std::fprintf(stderr, "midiport: no MIDI system (%s: %s), live MIDI %s off\n", kSequencerDevice,
                 std::strerror(errno), side);
}

}  // namespace

MidiApi chooseMidiApi(const char *side)
{
    const char *setting = std::getenv("MORUX_MIDI_API");
    const std::string asked = setting ? setting : "";
    if (asked == "alsa") {
        if (sequencerPresent()) return MidiApi::Alsa;
        sayNoSequencer(side);
        return MidiApi::None;
    }
    if (asked == "jack") {
        if (jackServerAnswers()) return MidiApi::Jack;
        std::fprintf(stderr, "midiport: no JACK server answers, live MIDI %s off\n", side);
        return MidiApi::None;
    }
    // An unknown value falls back to auto after one warning; unset or empty is auto without a
    // word.
    if (!asked.empty() && asked != "auto")
        std::fprintf(stderr, "midiport: MORUX_MIDI_API=%s is not alsa, jack or auto; auto is used\n", setting);
    // Checked first so that a machine without a sequencer gives one line, not ALSA's.
    if (sequencerPresent()) return MidiApi::Alsa;
    // The JACK probe may overwrite errno, so the sequencer's failure is kept and restored for the
    // message.
    const int sequencerError = errno;
    if (jackServerAnswers()) return MidiApi::Jack;
    errno = sequencerError;
    sayNoSequencer(side);
    return MidiApi::None;
}

JackWatch::JackWatch() = default;
JackWatch::~JackWatch() { close(); }

bool JackWatch::open()
{
    close();
    jack_client_t *client = static_cast<jack_client_t *>(openQuietJackClient("morux watch"));
    if (!client) return false;
    // gone_ is set on JACK's thread when the server shuts down, hence atomic; close reads it.
    jack_on_shutdown(client, [](void *gone) { static_cast<std::atomic<bool> *>(gone)->store(true); }, &gone_);
    jack_activate(client);
    client_ = client;
    return true;
}

void JackWatch::close()
{
    // A client whose server went away is only forgotten: closing it would
    // talk to a server that is not there.
    if (client_ && !gone_) jack_client_close(static_cast<jack_client_t *>(client_));
    client_ = nullptr;
    // Cleared so that a later open starts with a fresh flag.
    gone_ = false;
}

LiveInput::LiveInput() = default;
LiveInput::~LiveInput() = default;

bool LiveInput::open(MidiApi api, InputQueue &queue, ClockFollower &clock)
{
    ports_.clear();
    // sinks_ is a member, so the pointer each port's callback receives stays valid as long as the
    // ports; it is replaced only after the old ports are destroyed above.
    sinks_ = Sinks{&queue, &clock};
    // Captureless so that it converts to RtMidi's plain function pointer; the sinks arrive through
    // the user-data pointer.
    auto onInput = [](double, std::vector<unsigned char> *message, void *sinks) {
        const Sinks &to = *static_cast<const Sinks *>(sinks);
        // Clock bytes are timed here, where they arrive, and become tempo
        // controllers; 48 pulses a second are not worth a place in the frame.
        if (message->size() == 1 && ClockFollower::takes((*message)[0]))
            to.clock->receive((*message)[0], steadySeconds());
        else
            to.queue->pushBytes(message->data(), message->size());
    };
    auto listener = [&](const std::string &clientName) {
        auto port = std::make_unique<RtMidiIn>(rtMidiApi(api), clientName);
        port->ignoreTypes(false, false, false);  // real-time and exclusive messages are routed too
        port->setCallback(onInput, &sinks_);
        return port;
    };
    try {
        // This client first enumerates the ports present and only after the loop opens its own
        // virtual port, so the enumeration happens before that port exists.
        auto virtualPort = listener("morux in");
        const unsigned int present = virtualPort->getPortCount();
        for (unsigned int i = 0; i < present; ++i) {
            const std::string name = virtualPort->getPortName(i);
            try {
                // One RtMidiIn per device, since each opens one port; a failure here leaves out
                // only that device.
                auto device = listener("morux listen");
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
        // Devices opened before the failure stay in ports_ and keep feeding the queue although
        // false is returned.
        return false;
    }
    return true;
}

void LiveInput::close() { ports_.clear(); }

LiveOutput::LiveOutput() = default;
LiveOutput::~LiveOutput() = default;

bool LiveOutput::open(MidiApi api, ClockTempo *clock)
{
    close();
    if (api == MidiApi::Jack) {
        std::lock_guard<std::mutex> lock(mutex_);
        jackOpen_ = jack_.open("morux out", kPortName, clock, errors_);
        return jackOpen_;
    }
    try {
        // Built and opened outside the lock and stored only once it works, so a throw leaves port_
        // null.
        auto port = std::make_unique<RtMidiOut>(rtMidiApi(api), "morux out");
        port->openVirtualPort(kPortName);
        // Errors after opening go through countError into errors_.
        port->setErrorCallback(countError, &errors_);
        std::lock_guard<std::mutex> lock(mutex_);
        port_ = std::move(port);
    } catch (const RtMidiError &error) {
        std::fprintf(stderr, "midiport: no virtual MIDI output: %s\n", error.what());
        return false;
    }
    return true;
}

void LiveOutput::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    port_.reset();
    // Under the lock, so no sendBytes is writing to the JACK ring buffer while it is freed.
    jack_.close();
    jackOpen_ = false;
}

bool LiveOutput::isOpen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return port_ != nullptr || jackOpen_;
}

void LiveOutput::sendLocked(const unsigned char *bytes, size_t count)
{
    // Only one of the two can be open, since open closes both first and then sets just one.
    if (jackOpen_) jack_.send(bytes, count);
    else if (port_) port_->sendMessage(bytes, count);
}

void LiveOutput::send(const int32_t *messages, int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count; ++i) {
        // A length of 0 marks a data byte, which is skipped; a packed B0 07 64 gives 3 and sends
        // all three bytes, a packed C0 05 gives 2 and data2 stays unsent.
        const int length = midiMessageLength(moruMidiStatus(messages[i]));
        if (length == 0) continue;
        const unsigned char bytes[3] = {static_cast<unsigned char>(moruMidiStatus(messages[i])),
                                        static_cast<unsigned char>(moruMidiData1(messages[i])),
                                        static_cast<unsigned char>(moruMidiData2(messages[i]))};
        sendLocked(bytes, static_cast<size_t>(length));
    }
}

void LiveOutput::sendBytes(const unsigned char *bytes, size_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sendLocked(bytes, count);
}

}  // namespace morux

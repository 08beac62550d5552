#include "jack_midi_output.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <cstdio>

namespace morux {

namespace {

// About eight frames' worth of full frame lists, drained every cycle.
constexpr size_t kRingBytes = 32768;
constexpr size_t kLongestMessage = 255;  // its length is one byte in the ring

void quiet(const char *) {}

}  // namespace

void *openQuietJackClient(const char *name)
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    return jack_client_open(name, JackNoStartServer, &status);
}

struct JackMidiOutput::State {
    jack_client_t *client = nullptr;
    jack_port_t *port = nullptr;
    jack_ringbuffer_t *ring = nullptr;
    ClockTempo *clock = nullptr;
    PulseGrid grid;
    std::atomic<uint64_t> *errors = nullptr;
    std::atomic<bool> gone{false};
};

JackMidiOutput::JackMidiOutput() = default;
JackMidiOutput::~JackMidiOutput() { close(); }

bool JackMidiOutput::open(const char *clientName, const char *portName, ClockTempo *clock,
                          std::atomic<uint64_t> &errors)
{
    close();
    auto *client = static_cast<jack_client_t *>(openQuietJackClient(clientName));
    if (!client) {
        std::fprintf(stderr, "midiport: no virtual MIDI output: no JACK server answers\n");
        return false;
    }
    auto state = std::make_unique<State>();
    state->client = client;
    state->clock = clock;
    state->errors = &errors;
    state->port = jack_port_register(client, portName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    state->ring = jack_ringbuffer_create(kRingBytes);
    if (!state->port || !state->ring || jack_set_process_callback(client, process, state.get()) != 0) {
        std::fprintf(stderr, "midiport: no virtual MIDI output: JACK refused the port %s\n", portName);
        jack_client_close(client);
        if (state->ring) jack_ringbuffer_free(state->ring);
        return false;
    }
    jack_on_shutdown(client, [](void *gone) { static_cast<std::atomic<bool> *>(gone)->store(true); }, &state->gone);
    if (jack_activate(client) != 0) {
        std::fprintf(stderr, "midiport: no virtual MIDI output: JACK did not activate %s\n", clientName);
        jack_client_close(client);
        jack_ringbuffer_free(state->ring);
        return false;
    }
    state_ = std::move(state);
    return true;
}

void JackMidiOutput::close()
{
    if (!state_) return;
    // A client whose server went away is only forgotten: closing it would
    // talk to a server that is not there (its process thread is gone too).
    if (!state_->gone) jack_client_close(state_->client);
    jack_ringbuffer_free(state_->ring);
    state_.reset();
}

void JackMidiOutput::send(const unsigned char *bytes, size_t count)
{
    if (!state_ || count == 0) return;
    // Written whole in one call, so the process thread never sees half a message.
    unsigned char entry[1 + kLongestMessage];
    if (count > kLongestMessage || jack_ringbuffer_write_space(state_->ring) < 1 + count) {
        ++*state_->errors;
        return;
    }
    entry[0] = static_cast<unsigned char>(count);
    for (size_t i = 0; i < count; ++i) entry[1 + i] = bytes[i];
    jack_ringbuffer_write(state_->ring, reinterpret_cast<const char *>(entry), 1 + count);
}

int JackMidiOutput::process(uint32_t frames, void *arg)
{
    State &state = *static_cast<State *>(arg);
    void *buffer = jack_port_get_buffer(state.port, frames);
    jack_midi_clear_buffer(buffer);
    auto write = [&](uint32_t offset, const unsigned char *bytes, size_t count) {
        if (jack_midi_event_write(buffer, offset, bytes, count) != 0) ++*state.errors;
    };
    ClockByte clock[PulseGrid::kMostBytes];
    int clockBytes = 0;
    if (state.clock) {
        // The cycle is taken to span one period from now, when JACK runs it:
        // the time its MIDI reaches the clients. JACK's own estimate of the
        // cycle's times (jack_get_cycle_times) smooths the wake-ups, and on
        // jackd's dummy backend under load it lagged the cycles actually
        // run and then spanned long stretches at once, putting pulses into
        // bursts (98 ms gaps measured).
        const jack_time_t now = jack_get_time();
        const auto period = static_cast<jack_time_t>(1e6 * frames / jack_get_sample_rate(state.client) + 0.5);
        clockBytes = state.grid.cycle(now, now + period, frames, *state.clock, clock);
    }
    // Events go in frame order: clock bytes due at the cycle's first frame,
    // then the frame's messages (at the first frame, as they came), then
    // the later clock bytes.
    int nextClock = 0;
    for (; nextClock < clockBytes && clock[nextClock].offset == 0; ++nextClock) write(0, &clock[nextClock].byte, 1);
    unsigned char message[kLongestMessage];
    unsigned char length = 0;
    while (jack_ringbuffer_peek(state.ring, reinterpret_cast<char *>(&length), 1) == 1 &&
           jack_ringbuffer_read_space(state.ring) >= 1u + length) {
        jack_ringbuffer_read_advance(state.ring, 1);
        jack_ringbuffer_read(state.ring, reinterpret_cast<char *>(message), length);
        write(0, message, length);
    }
    for (; nextClock < clockBytes; ++nextClock) write(clock[nextClock].offset, &clock[nextClock].byte, 1);
    return 0;
}

}  // namespace morux

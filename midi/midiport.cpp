// morulib/midiport.so: the MIDI library morux binds at start-up. Live MIDI on
// the ALSA sequencer or JACK (MORUX_MIDI_API), translated by a controller map
// (MORUX_MIDI_MAP) and MIDI learn, MIDI clock in and out
// (MORUX_MIDI_CLOCK_OUT=1), plus a script to play (MORUX_MIDI_SCRIPT) and a
// record of everything sent (MORUX_MIDI_RECORD), both in the text format of
// midi_text_format.h, with times counted from the first frame. Every export
// is entered from morux's main thread only.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "clock_sender.h"
#include "input_queue.h"
#include "live_controls.h"
#include "live_midi.h"
#include "loss_report.h"
#include "midi_text_format.h"
#include "moruMidiEvents.h"
#include "millisecond_clock.h"
#include "record_writer.h"
#include "script_player.h"

namespace morux {
namespace {

using Clock = std::chrono::steady_clock;

// Messages waiting between two frames: about sixteen seconds of a saturated
// MIDI cable, sixteen full frames.
constexpr size_t kInputQueueBound = 16384;
// Sent messages waiting for the record file.
constexpr size_t kRecordBound = 65536;

bool readWholeFile(const char *path, std::string &text)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return false;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, got);
    return !std::ferror(file.get());
}

class MidiPort {
public:
    int openIn()
    {
        closeIn();
        int result = 0;
        if (const char *path = std::getenv("MORUX_MIDI_SCRIPT"); path && *path && !loadScript(path)) result = 1;
        if (const char *path = std::getenv("MORUX_MIDI_MAP"); path && *path && !controls_.loadMap(path)) result = 1;
        if (!openLiveIn()) result = 1;
        inOrigin_.reset();
        inFrames_ = 0;
        inOpen_ = true;
        return result;
    }

    int openOut()
    {
        closeOut();
        int result = 0;
        if (const char *path = std::getenv("MORUX_MIDI_RECORD"); path && *path && !record_.open(path)) {
            std::fprintf(stderr, "midiport: cannot write MIDI record %s: %s\n", path, std::strerror(errno));
            result = 1;
        }
        if (!openLiveOut()) result = 1;
        outOrigin_.reset();
        outFrames_ = 0;
        outOpen_ = true;
        return result;
    }

    int frameIn(MidiEventList *list)
    {
        if (!list || !list->items) return 1;
        const Clock::time_point now = Clock::now();
        int count = 0;
        if (inOpen_) {
            if (!inOrigin_) inOrigin_ = now;
            const double seconds = frameMilliseconds_ > 0
                                       ? static_cast<double>(inFrames_++ * frameMilliseconds_) / 1000.0
                                       : std::chrono::duration<double>(now - *inOrigin_).count();
            count = script_.takeDue(seconds, list->items, MORU_MAX_EVENTS);
        }
        count += controls_.take(queue_, steadySeconds(now), list->items + count, MORU_MAX_EVENTS - count);
        list->count = count;
        endLiveIfJackWent();
        queueFull_.add(queue_.takeDropped());
        tooLong_.add(queue_.takeSkipped());
        queueFull_.reportIfDue(now);
        tooLong_.reportIfDue(now);
        return 0;
    }

    int frameOut(const MidiEventList *list)
    {
        if (!list || !list->items) return 1;
        if (!outOpen_) return 0;
        const int count = std::clamp(list->count, 0, MORU_MAX_EVENTS);
        const Clock::time_point now = Clock::now();
        routed(list->items, count);
        liveOut_.send(list->items, count);
        if (!outOrigin_) outOrigin_ = now;
        const auto milliseconds =
            frameMilliseconds_ > 0 ? outFrames_++ * frameMilliseconds_
                                   : std::chrono::duration_cast<std::chrono::milliseconds>(now - *outOrigin_).count();
        recordFull_.add(record_.append(static_cast<uint32_t>(milliseconds), list->items, static_cast<size_t>(count)));
        sendErrors_.add(liveOut_.takeErrors());
        recordFull_.reportIfDue(now);
        sendErrors_.reportIfDue(now);
        return 0;
    }

    void closeIn()
    {
        liveIn_.close();
        script_.load({});
        controls_.clearMap();
        inOpen_ = false;
        if (!outOpen_) jackWatch_.close();
    }

    void closeOut()
    {
        clockOut_.stop();
        sendingClock_ = false;
        liveOut_.close();
        record_.close();
        outOpen_ = false;
        if (!inOpen_) jackWatch_.close();
    }

private:
    static double steadySeconds(Clock::time_point at)
    {
        return std::chrono::duration<double>(at.time_since_epoch()).count();
    }

    // JACK is watched so that a server that goes away ends live MIDI with one line.
    bool watchedApi(MidiApi api)
    {
        if (api == MidiApi::Jack && !jackWatch_.open()) api = MidiApi::None;
        return api != MidiApi::None;
    }

    bool openLiveIn()
    {
        const MidiApi api = chooseMidiApi("input");
        return watchedApi(api) && liveIn_.open(api, queue_, controls_.clock());
    }

    bool openLiveOut()
    {
        const MidiApi api = chooseMidiApi("output");
        const char *clockOut = std::getenv("MORUX_MIDI_CLOCK_OUT");
        const bool sendsClock = clockOut && std::strcmp(clockOut, "1") == 0;
        // Start goes out before the first pulse.
        clockTempo_.setBpm(tempo_.bpm());
        clockTempo_.restart();
        if (!watchedApi(api) || !liveOut_.open(api, sendsClock ? &clockTempo_ : nullptr)) return false;
        if (!sendsClock) return true;
        // JACK's process callback places the pulses itself; ALSA takes them
        // from a thread of their own as they fall due.
        if (api == MidiApi::Alsa)
            clockOut_.start([this](const unsigned char *bytes, size_t size) { liveOut_.sendBytes(bytes, size); },
                            clockTempo_);
        sendingClock_ = true;
        std::fprintf(stderr, "midiport: sending MIDI clock at %.2f BPM%s\n", tempo_.bpm(),
                     api == MidiApi::Jack ? ", each pulse at its JACK frame" : "");
        return true;
    }

    void endLiveIfJackWent()
    {
        if (!jackWatch_.gone()) return;
        std::fprintf(stderr, "midiport: the JACK server went away, live MIDI off\n");
        clockOut_.stop();
        sendingClock_ = false;
        liveIn_.close();
        liveOut_.close();
        jackWatch_.close();
    }

    // The routed frame steers the map's selection, learn and the clock out.
    void routed(const int32_t *messages, int count)
    {
        controls_.routed(messages, count);
        const bool restarted = tempo_.follow(messages, count);
        if (!sendingClock_) return;
        clockTempo_.setBpm(tempo_.bpm());
        if (restarted) clockTempo_.restart();
    }

    bool loadScript(const char *path)
    {
        std::string text;
        if (!readWholeFile(path, text)) {
            std::fprintf(stderr, "midiport: cannot read MIDI script %s: %s\n", path, std::strerror(errno));
            return false;
        }
        MidiScript script = parseMidiScript(text.data(), text.size());
        for (const int line : script.malformedLines)
            std::fprintf(stderr, "midiport: %s:%d: malformed MIDI script line skipped\n", path, line);
        std::fprintf(stderr, "midiport: MIDI script %s: %zu messages\n", path, script.messages.size());
        script_.load(std::move(script.messages));
        return true;
    }

    InputQueue queue_{kInputQueueBound};
    ScriptPlayer script_;
    RecordWriter record_{kRecordBound};
    // Script and record time count from the first frame after the open, not
    // from the open: start-up (loading banks, movies) takes a varying while,
    // and a script's first steps must not all fall due in the first frame.
    std::optional<Clock::time_point> inOrigin_;
    std::optional<Clock::time_point> outOrigin_;
    // MORUX_FRAME_MS=N (as the engine's clock): script and record time is N
    // ms a frame, counted from the first frame, so a record replays into the
    // very frames it was routed in.
    const long long frameMilliseconds_ = frameMillisecondsFromEnvironment();
    long long inFrames_ = 0;
    long long outFrames_ = 0;
    bool inOpen_ = false;
    bool outOpen_ = false;
    LiveControls controls_;
    TempoMirror tempo_;
    // Read by the clock's sender (ALSA's thread, JACK's process callback)
    // while the output is open, so declared before both.
    ClockTempo clockTempo_;
    bool sendingClock_ = false;
    JackWatch jackWatch_;
    // Declared after the queue, the record and the controls (whose clock
    // follower the input feeds) so they stop feeding them first.
    LiveInput liveIn_;
    LiveOutput liveOut_;
    // ALSA's clock out; declared last so that it stops sending before the
    // output closes.
    ClockSender clockOut_;
    LossReport queueFull_{"dropped, MIDI input queue full"};
    LossReport tooLong_{"of more than three bytes skipped"};
    LossReport recordFull_{"not recorded, record buffer full"};
    LossReport sendErrors_{"not sent, MIDI output error"};
};

MidiPort &port()
{
    static MidiPort instance;
    return instance;
}

}  // namespace
}  // namespace morux

using morux::port;

// Nothing to prepare before the open calls.
MORU_EXPORT int InitializeMidiIn(MidiEventList *) { return 0; }
MORU_EXPORT int InitializeMidiOut(MidiEventList *) { return 0; }
// 0 when everything asked for is working; 1 when live MIDI or the script is not.
MORU_EXPORT int OpenMidiIn(MidiEventList *) { return port().openIn(); }
// 0 when everything asked for is working; 1 when live MIDI or the record is not.
MORU_EXPORT int OpenMidiOut(MidiEventList *) { return port().openOut(); }
MORU_EXPORT int FrameMidiIn(MidiEventList *list) { return port().frameIn(list); }
MORU_EXPORT int FrameMidiOut(MidiEventList *list) { return port().frameOut(list); }
// Stops listening and forgets the script.
MORU_EXPORT int CloseMidiIn(MidiEventList *)
{
    port().closeIn();
    return 0;
}
// Closes the output and writes out the record.
MORU_EXPORT int CloseMidiOut(MidiEventList *)
{
    port().closeOut();
    return 0;
}
MORU_EXPORT int FinalizeMidiIn(MidiEventList *) { return 0; }
MORU_EXPORT int FinalizeMidiOut(MidiEventList *) { return 0; }

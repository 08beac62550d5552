/*
 * Turns an Ableton Link session into system-channel controllers for each frame, and feeds tempo
 * changes made in the engine back to the session. Each frame, collect reads the engine's tempo and
 * announces the tempo source and peer count when they change. When Link is on and enabled, collect
 * also injects the session's tempo and a beat-phase correction. frameRouted then reads the routed
 * messages, picks up the switch controller and proposes any tempo the engine set itself. collect
 * must run before frameRouted in a frame, because frameRouted compares against the tempo collect
 * recorded; switching is handed through atomics and a semaphore to a worker thread.
 */
#include "link_source.h"

#include "ableton_link.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link_tempo.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

namespace {
// Control-change status on the system channel: 0xB0 with the channel number in its low nibble.
constexpr int kSystemStatus = 0xB0 | MORU_SYSTEM_CHANNEL;
// Tempos closer than this in BPM count as the same, so a round trip through the controllers is not
// taken as a change.
constexpr double kSameBpm = 1e-6;
}  // namespace

LinkSource::LinkSource(bool on, TempoReader reader)
    : link_(std::make_unique<ableton::Link>(120.0)), reader_(std::move(reader)), on_(on)
{
    // Nothing enables Link here, even when on is true: requestedOn_ starts false, so the first
    // frameRouted sees the mismatch and requests the switch with the engine's tempo.
    link_->enableStartStopSync(true);
    // The peer count arrives on Link's own thread, so it is only stored atomically for collect to
    // read.
    link_->setNumPeersCallback([this](std::size_t peers) { peers_.store(peers, std::memory_order_relaxed); });
    // The semaphore starts at 0, so run blocks until a switch or the destructor posts it; it must
    // exist before the thread starts.
    sem_init(&wake_, 0, 0);
    thread_ = std::thread([this] { run(); });
}

std::unique_ptr<LinkSource> LinkSource::fromEnvironment(TempoReader reader)
{
    const char *text = std::getenv("MORUX_LINK");
    const bool on = text != nullptr && std::strcmp(text, "1") == 0;
    return std::make_unique<LinkSource>(on, std::move(reader));
}

LinkSource::~LinkSource()
{
    // stop_ is set before the post, so the woken thread returns instead of switching.
    stop_ = true;
    sem_post(&wake_);
    thread_.join();
    sem_destroy(&wake_);
    link_->enable(false);
    link_.reset();  // Link's threads end before the members its callbacks touch
}

bool LinkSource::connected() const { return link_->isEnabled(); }

void LinkSource::push(EventList &frame, int controller, int value)
{
    frame.push(moruPackMidi(kSystemStatus, controller, value & 0x7F));  // a full list counts the drop
}

void LinkSource::collect(EventList &frame)
{
    const TempoReading reading = reader_();
    bpmBeforeRouting_ = reading.bpm;
    injectedBpm_ = -1.0;

    // Peers are reported as 0 while off and capped at 127, the largest controller value.
    const int peers = on_ ? static_cast<int>(std::min<size_t>(peers_.load(std::memory_order_relaxed), 127)) : 0;
    if (on_ != announcedOn_) {
        push(frame, MORU_CC_TEMPO_SOURCE, on_ ? MORU_TEMPO_SOURCE_LINK : MORU_TEMPO_SOURCE_INTERNAL);
        announcedOn_ = on_;
    }
    if (peers != announcedPeers_) {
        push(frame, MORU_CC_LINK_PEERS, peers);
        announcedPeers_ = peers;
    }
    if (!on_ || !link_->isEnabled()) return;

    const auto session = link_->captureAudioSessionState();
    double bpm = reading.bpm;
    // Tempos are compared at the controllers' resolution of 1/16 BPM, so 120.03 and 120.0 both
    // give 1920 and nothing is injected.
    const int sessionTempo = preciseTempoValue(session.tempo());
    if (sessionTempo != preciseTempoValue(reading.bpm)) {
        push(frame, MORU_CC_TEMPO_FINE_MSB, sessionTempo >> 7);
        push(frame, MORU_CC_TEMPO_FINE_LSB, sessionTempo);
        // Remembered so that frameRouted does not propose Link's own tempo back to the session.
        bpm = injectedBpm_ = preciseTempoBpm(sessionTempo);
    }

    const double quantum = reading.beatPeriod;
    // A NaN fails the > tests as well, so no phase is compared without a positive finite quantum
    // and tempo.
    if (!(quantum > 0.0) || !std::isfinite(quantum) || !(bpm > 0.0)) return;
    // The engine's phase is that of this frame's tick: compare the session's
    // at the same moment. A correction sets the phase the session has now,
    // which is when routing applies it.
    const auto now = link_->clock().micros();
    const auto tick = now - std::chrono::microseconds(std::llround(reading.sinceTick * 1e6));
    const double cycleSeconds = quantum * 60.0 / bpm;
    const double gap = phaseGapSeconds(session.phaseAtTime(tick, quantum) / quantum,
                                       cycleFraction(reading.time, bpm, quantum), cycleSeconds);
    // After a tempo injection the phase is always resent, since a new tempo changes the engine's
    // cycle fraction; otherwise it is resent only for a gap beyond the tolerance, for example over
    // 2 ms on a 2 s cycle.
    if (injectedBpm_ > 0.0 || std::fabs(gap) > phaseTolerance(cycleSeconds)) {
        const int phase = phaseValue(session.phaseAtTime(now, quantum) / quantum);
        push(frame, MORU_CC_BEAT_PHASE_MSB, phase >> 7);
        push(frame, MORU_CC_BEAT_PHASE_LSB, phase);
    }
}

void LinkSource::frameRouted(const int32_t *messages, int count)
{
    for (int i = 0; i < count; ++i) {
        const int32_t m = messages[i];
        // Only the status's upper nibble is checked, so the switch controller counts on any
        // channel; values of 64 and above mean on.
        if ((moruMidiStatus(m) & 0xF0) == 0xB0 && moruMidiData1(m) == MORU_CC_LINK_SWITCH)
            on_ = moruMidiData2(m) >= 64;
    }
    const TempoReading reading = reader_();
    if (on_ != requestedOn_) requestSwitch(reading);
    if (!on_ || !link_->isEnabled()) return;

    // A tempo set in morux this frame (not the one Link itself brought in)
    // is proposed to the session.
    const bool changed = std::fabs(reading.bpm - bpmBeforeRouting_) > kSameBpm;
    const bool fromLink = injectedBpm_ > 0.0 && std::fabs(reading.bpm - injectedBpm_) <= kSameBpm;
    if (changed && !fromLink && reading.bpm > 0.0 && std::isfinite(reading.bpm)) {
        auto session = link_->captureAudioSessionState();
        session.setTempo(reading.bpm, link_->clock().micros());
        link_->commitAudioSessionState(session);
    }
}

// Switching on starts the session (when alone) at the engine's tempo and
// beat, so turning Link on does not move the picture.
void LinkSource::requestSwitch(const TempoReading &reading)
{
    requestedOn_ = on_;
    if (on_) {
        // A missing or non-finite beat period falls back to a one-beat quantum.
        const double quantum = reading.beatPeriod > 0.0 && std::isfinite(reading.beatPeriod) ? reading.beatPeriod : 1.0;
        const double now = reading.time + reading.sinceTick;
        startBpm_ = reading.bpm;
        startQuantum_ = quantum;
        // The engine's beat within the cycle: at 120 BPM, quantum 4 and time 3 s, the cycle is 2
        // s, the fraction 0.5 and the beat 2.
        startBeat_ = cycleFraction(now, reading.bpm, quantum) * quantum;
        startMicros_ = link_->clock().micros().count();
    }
    // The start values are stored before wantOn_ and the post, so the thread reads a complete set.
    wantOn_ = on_;
    sem_post(&wake_);
}

void LinkSource::run()
{
    while (true) {
        // sem_wait is retried when a signal interrupts it.
        while (sem_wait(&wake_) != 0 && errno == EINTR) {
        }
        if (stop_) return;
        const bool wanted = wantOn_.load();
        // A post that changes nothing, such as a switch undone before the thread ran, is ignored.
        if (wanted == link_->isEnabled()) continue;
        if (wanted) {
            const std::chrono::microseconds at(startMicros_.load());
            auto session = link_->captureAppSessionState();
            // A non-positive start tempo keeps the session's own.
            if (startBpm_.load() > 0.0) session.setTempo(startBpm_, at);
            session.requestBeatAtTime(startBeat_, at, startQuantum_);
            link_->commitAppSessionState(session);
        }
        link_->enable(wanted);
        std::printf("link: %s\n", wanted ? "on" : "off");
        std::fflush(stdout);
    }
}

}  // namespace morux

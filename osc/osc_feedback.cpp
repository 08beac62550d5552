/*
 * Mirrors each routed frame's control changes back out as OSC messages to one host:port. On the
 * main thread, frameRouted records the newest value per feedback index in latest_ and queues each
 * changed index once through dirty_ and dirtyList_. It also adds a crossfader value when all track
 * crossfades agree, and tempo values when the clock's reading changed. It then stages the queued
 * values into ring_, commits them and posts wake_. run, on the thread the constructor starts, pops
 * each value, sends it on its prebuilt path and reports drops.
 */
#include "osc_feedback.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace morux {

std::unique_ptr<OscFeedback> OscFeedback::create(const std::string &target, TempoReader reader)
{
    // rfind takes the last colon, so "::1:9000" splits into host "::1" and port "9000"; with no
    // colon at all both stay empty and the target is rejected.
    const size_t colon = target.rfind(':');
    const std::string host = colon == std::string::npos ? "" : target.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : target.substr(colon + 1);
    // The digit check and the five-character limit run before stoi, so stoi only sees short digit
    // strings; "0" and "70000" then fail the range test.
    const bool portIsNumber = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos &&
                              port.size() <= 5 && std::stoi(port) > 0 && std::stoi(port) < 65536;
    // A target that fails the checks never reaches liblo, and a null from lo_address_new takes the
    // same rejection path.
    lo_address address = host.empty() || !portIsNumber ? nullptr : lo_address_new(host.c_str(), port.c_str());
    if (address == nullptr) {
        std::fprintf(stderr, "osc: MORUX_OSC_REPLY=%s is not host:port; no OSC feedback\n", target.c_str());
        return nullptr;
    }
    std::printf("osc: feedback to %s\n", target.c_str());
    return std::unique_ptr<OscFeedback>(new OscFeedback(address, std::move(reader)));
}

OscFeedback::OscFeedback(lo_address address, TempoReader reader) : address_(address), reader_(std::move(reader))
{
    paths_.reserve(kFeedbackAddressCount);
    // Every path string is built once here, so the sender thread only indexes paths_ by feedback
    // index.
    for (int i = 0; i < kFeedbackAddressCount; ++i) paths_.push_back(feedbackPath(i));
    // The semaphore starts at zero and exists before the thread starts, so run sleeps until a
    // frame posts or its timeout passes.
    sem_init(&wake_, 0, 0);
    thread_ = std::thread([this] { run(); });
}

OscFeedback::~OscFeedback()
{
    // stop_ is set before the post, so the woken thread drains whatever is in ring_ and then sees
    // stop_ on its loop check.
    stop_ = true;
    sem_post(&wake_);
    thread_.join();
    sem_destroy(&wake_);
    // The address is freed only after join, since the sender thread uses it until then.
    lo_address_free(address_);
}

// A second value for the same index in one frame overwrites latest_ but adds nothing to
// dirtyList_, so each address is staged at most once per frame; negative indices are ignored.
void OscFeedback::note(const FeedbackValue &value)
{
    if (value.index < 0) return;
    latest_[static_cast<size_t>(value.index)] = value;
    if (dirty_[static_cast<size_t>(value.index)]) return;
    dirty_[static_cast<size_t>(value.index)] = true;
    dirtyList_[static_cast<size_t>(dirtyCount_++)] = value.index;
}

void OscFeedback::frameRouted(const int32_t *messages, int count)
{
    bool crossfadeMoved = false;
    for (int i = 0; i < count; ++i) {
        const FeedbackValue value = feedbackOf(messages[i]);
        note(value);
        const int track = value.index / kTrackFieldCount;
        // A value counts as a track's crossfade only when its index lies below the crossfader's
        // and equals that track's crossfade slot, the track being index divided by
        // kTrackFieldCount.
        if (value.index >= 0 && value.index < kFeedbackCrossfader &&
            value.index == trackFeedbackIndex(track, kFieldCrossfade)) {
            crossfade_[static_cast<size_t>(track)] = value.value;
            crossfadeKnown_[static_cast<size_t>(track)] = true;
            crossfadeMoved = true;
        }
    }
    // The crossfader has an address of its own when every track agrees.
    if (crossfadeMoved) {
        // All 16 tracks must have reported a crossfade and all must equal track 0's, so no
        // crossfader value goes out until every track has been seen once.
        bool same = true;
        for (size_t t = 0; t < crossfade_.size(); ++t)
            same = same && crossfadeKnown_[t] && crossfade_[t] == crossfade_[0];
        if (same) note({kFeedbackCrossfader, false, crossfade_[0]});
    }
    // The tempo is polled once per frame and noted only when it changed; the -1 starting values
    // make the first reading count unless the clock itself reports -1.
    if (reader_) {
        const TempoReading tempo = reader_();
        if (tempo.bpm != lastBpm_) note({kFeedbackBpm, false, static_cast<float>(tempo.bpm)});
        if (tempo.beatPeriod != lastBeats_) note({kFeedbackBeats, false, static_cast<float>(tempo.beatPeriod)});
        lastBpm_ = tempo.bpm;
        lastBeats_ = tempo.beatPeriod;
    }
    // A frame with nothing new neither touches the ring nor wakes the sender.
    if (dirtyCount_ == 0) return;
    for (int i = 0; i < dirtyCount_; ++i) {
        const size_t index = static_cast<size_t>(dirtyList_[static_cast<size_t>(i)]);
        dirty_[index] = false;
        // A full ring drops and counts the value, yet dirty_ is still cleared, so that address
        // goes out again only when a later frame changes it.
        if (!ring_.stage(latest_[index])) dropped_.fetch_add(1, std::memory_order_relaxed);
    }
    dirtyCount_ = 0;
    // One commit per frame publishes all staged values together before the sender is woken.
    ring_.commit();
    sem_post(&wake_);
}

void OscFeedback::run()
{
    uint64_t reportedDrops = 0;
    // Starting the report clock a second in the past lets the first drops be reported at once.
    auto lastReport = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (!stop_.load(std::memory_order_relaxed)) {
        timespec until{};
        // sem_timedwait takes an absolute CLOCK_REALTIME deadline, hence the wall clock here.
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 200 * 1000 * 1000;  // wakes to notice stop_ even without frames
        // Carry: 900,000,000 ns plus 200,000,000 gives 1,100,000,000, stored as one more second
        // and 100,000,000 ns, keeping tv_nsec below a second.
        if (until.tv_nsec >= 1000000000L) until.tv_sec += 1, until.tv_nsec -= 1000000000L;
        // Only an interrupted wait is retried; a timeout and a post both fall through to drain the
        // ring.
        while (sem_timedwait(&wake_, &until) != 0 && errno == EINTR) {
        }
        FeedbackValue value;
        while (ring_.pop(value)) {
            lo_message message = lo_message_new();
            if (value.integer)
                lo_message_add_int32(message, static_cast<int32_t>(value.value));
            else
                lo_message_add_float(message, value.value);
            // Only sends that liblo reports as successful count toward sent_; failed sends are not
            // retried.
            if (lo_send_message(address_, paths_[static_cast<size_t>(value.index)].c_str(), message) >= 0)
                sent_.fetch_add(1, std::memory_order_relaxed);
            lo_message_free(message);
        }
        const uint64_t drops = dropped();
        const auto now = std::chrono::steady_clock::now();
        // At most one line per second, counting only the drops since the previous line.
        if (drops != reportedDrops && now - lastReport >= std::chrono::seconds(1)) {
            std::fprintf(stderr, "osc: %llu feedback values dropped, the sender falling behind\n",
                         static_cast<unsigned long long>(drops - reportedDrops));
            reportedDrops = drops;
            lastReport = now;
        }
    }
}

}  // namespace morux

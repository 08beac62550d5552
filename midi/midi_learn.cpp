/*
 * Follows the surface's two-step learn arming, turns the next learnable live message into a map
 * rule, and writes learned lines to disk on a worker thread. follow needs MORU_CC_LEARN_TARGET
 * before MORU_CC_LEARN_CONTROLLER: the first sets a pending channel, the second arms with it, and
 * bind uses up the arming. LineAppender queues path and line pairs under its mutex; its thread,
 * started on first use, writes them in order, opening the file for each line.
 */
#include "midi_learn.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

void MidiLearn::follow(const int32_t *messages, int count)
{
    for (int i = 0; i < count; ++i) {
        if (moruMidiStatus(messages[i]) != (0xB0 | MORU_SYSTEM_CHANNEL)) continue;
        const int value = moruMidiData2(messages[i]);
        switch (moruMidiData1(messages[i])) {
        case MORU_CC_LEARN_TARGET:
            if (value == MORU_LEARN_CANCEL) {
                if (armed()) std::fprintf(stderr, "midiport: MIDI learn cancelled\n");
                // Cancel clears pending and armed state alike, so an arming still half done is
                // dropped too.
                pendingChannel_ = armedChannel_ = armedController_ = -1;
            } else {
                // Values above MORU_LEARN_SELECTED_TRACK are clamped to it.
                pendingChannel_ = std::min(value, MORU_LEARN_SELECTED_TRACK);
            }
            break;
        case MORU_CC_LEARN_CONTROLLER:
            // A controller with no target before it is ignored; the pending channel is used up, so
            // a second controller needs a new target.
            if (pendingChannel_ < 0) break;
            armedChannel_ = pendingChannel_;
            armedController_ = value;
            pendingChannel_ = -1;
            break;
        default: break;
        }
    }
}

bool MidiLearn::bind(int32_t message, MapRule &rule)
{
    const int kind = moruMidiStatus(message) & 0xF0;
    // A note-on with velocity 0 is not learned.
    const bool noteOn = kind == 0x90 && moruMidiData2(message) > 0;
    if (!armed() || (kind != 0xB0 && !noteOn)) return false;
    rule = MapRule{};
    rule.source.kind = noteOn ? MapSource::Note : MapSource::ControlChange;
    rule.source.first = rule.source.last = moruMidiData1(message);
    rule.source.channel = moruMidiStatus(message) & 0x0F;
    MapTarget target;
    const int param = armedController_ - MORU_CC_PARAM_FIRST;
    // With the selected track and a controller in the parameter range, the target is a parameter
    // index: MORU_CC_PARAM_FIRST + 2 gives 2. Otherwise the selected track falls back to channel 0
    // with the raw controller.
    if (armedChannel_ == MORU_LEARN_SELECTED_TRACK && param >= 0 && param < MORU_PARAM_COUNT) {
        target.kind = MapTarget::SelectedParam;
        target.controller = param;
    } else {
        target.channel = armedChannel_ == MORU_LEARN_SELECTED_TRACK ? 0 : armedChannel_;
        target.controller = armedController_;
    }
    rule.targets.push_back(target);
    armedChannel_ = armedController_ = -1;
    return true;
}

LineAppender::~LineAppender()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LineAppender::append(const std::string &path, std::string line)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(path, std::move(line));
        // The thread starts on the first append, so an appender that never writes never starts
        // one.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void LineAppender::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
        // The thread ends only when stopping with an empty queue, so lines queued before
        // destruction are still written.
        if (lines_.empty()) return;  // stopping, everything written
        const auto [path, line] = lines_.front();
        lines_.pop_front();
        // The file is written without the lock, so append never waits on the disk.
        lock.unlock();
        if (std::FILE *file = std::fopen(path.c_str(), "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        } else {
            std::fprintf(stderr, "midiport: cannot append to MIDI map %s: %s\n", path.c_str(), std::strerror(errno));
        }
        lock.lock();
    }
}

}  // namespace morux

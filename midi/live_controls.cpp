/*
 * Turns each frame's live input into packed messages for the frame. Messages carried from the last
 * frame come first, then the clock follower's tempo controllers, then queued messages one at a
 * time through MIDI learn and the controller map. Whatever exceeds the frame's room waits in
 * carry_ for the next take, and the queue is not drained while anything waits there, so order is
 * kept. routed feeds the frame's routed messages back to the map and to learn. A learned rule is
 * added to the map in use and appended to its file by the appender's thread.
 */
#include "live_controls.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "input_queue.h"
#include "moruControllers.h"
#include "moruMidiEvents.h"

namespace morux {

bool LiveControls::loadMap(const std::string &path)
{
    mapPath_ = path;
    // The old map is dropped before reading, so a load that fails or is refused leaves no map in
    // use rather than the previous one.
    map_.load({});
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    if (!file || !(text << file.rdbuf())) {
        std::fprintf(stderr, "midiport: cannot read MIDI map %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    MapLoad load = parseControllerMap(text.str());
    for (const std::string &problem : load.problems)
        std::fprintf(stderr, "midiport: %s:%s; line skipped\n", path.c_str(), problem.c_str());
    // A refusal rejects the whole file even when its other lines parsed; problems only skip their
    // own lines.
    if (!load.refusal.empty()) {
        std::fprintf(stderr, "midiport: MIDI map %s refused, it loops: %s\n", path.c_str(), load.refusal.c_str());
        return false;
    }
    std::fprintf(stderr, "midiport: MIDI map %s: %zu rules\n", path.c_str(), load.rules.size());
    map_.load(std::move(load.rules));
    return true;
}

void LiveControls::clearMap()
{
    map_.load({});
    mapPath_.clear();
    // Carried messages came from the old map's translations, so they go with it.
    carried_ = 0;
}

void LiveControls::emit(const int32_t *messages, int count, int32_t *out, int room, int &taken)
{
    // Messages beyond room go to carry_; once carry_ is full too, the rest are dropped without a
    // count.
    for (int i = 0; i < count; ++i) {
        if (taken < room)
            out[taken++] = messages[i];
        else if (carried_ < static_cast<int>(carry_.size()))
            carry_[static_cast<size_t>(carried_++)] = messages[i];
    }
}

int LiveControls::take(InputQueue &queue, double seconds, int32_t *out, int room)
{
    int taken = 0;
    // carried_ is reset before emitting the carry itself, so emit can move what still does not fit
    // to the front of carry_ while reading it; the write index never passes the read index, so no
    // unread message is overwritten.
    const int waiting = carried_;
    carried_ = 0;
    emit(carry_.data(), waiting, out, room, taken);
    // The carry has room for one full poll and one full translation at least.
    int32_t made[kMapMaxOutputs];
    emit(made, clock_.poll(seconds, made, kMapMaxOutputs), out, room, taken);
    int32_t message = 0;
    // Stopping as soon as anything is carried keeps queued messages from overtaking carried ones.
    while (taken < room && carried_ == 0 && queue.drain(&message, 1) == 1) {
        MapRule rule;
        if (learn_.bind(message, rule)) {
            learn(rule);
            // Ends the arming on the control surface too, and in the record.
            const int32_t done = moruPackMidi(0xB0 | MORU_SYSTEM_CHANNEL, MORU_CC_LEARN_TARGET, MORU_LEARN_CANCEL);
            emit(&done, 1, out, room, taken);
        }
        emit(made, map_.translate(message, made, kMapMaxOutputs), out, room, taken);
    }
    return taken;
}

void LiveControls::routed(const int32_t *messages, int count)
{
    map_.follow(messages, count);
    learn_.follow(messages, count);
}

void LiveControls::learn(const MapRule &rule)
{
    const std::string line = formatMapRule(rule);
    if (!map_.add(rule)) {
        std::fprintf(stderr, "midiport: MIDI learn: %s not bound, it would loop or the map is full\n", line.c_str());
        return;
    }
    // loadMap sets mapPath_ even when the load fails, so rules learned after a failed load are
    // appended to that path; only clearMap or no loadMap at all leads to kLearnedMapFile.
    const std::string path = mapPath_.empty() ? kLearnedMapFile : mapPath_;
    std::fprintf(stderr, "midiport: MIDI learn: bound %s (appended to %s)\n", line.c_str(), path.c_str());
    appender_.append(path, line);
}

}  // namespace morux

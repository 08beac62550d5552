// MIDI learn: the control surface arms a target by sending, through the
// frame, MORU_CC_LEARN_TARGET (the target's channel, or "the selected track",
// or cancel) and then MORU_CC_LEARN_CONTROLLER (its controller) on
// MORU_SYSTEM_CHANNEL. The next control change or note-on that arrives live
// is bound to that target: the rule joins the map in use and is appended to
// its file on a thread of its own, with one line on stderr saying what was
// bound, and a cancel goes into the frame so the surface disarms too. Pure
// code apart from the file writer; frame thread only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "controller_map.h"

namespace morux {

class MidiLearn {
public:
    // Follows the arming controllers of the routed frame.
    void follow(const int32_t *messages, int count);
    bool armed() const { return armedController_ >= 0; }

    // When armed and message can be learned (a control change or a note-on),
    // the rule binding it to the target, and the arming ends.
    bool bind(int32_t message, MapRule &rule);

private:
    int pendingChannel_ = -1;  // 0..15, or MORU_LEARN_SELECTED_TRACK
    int armedChannel_ = -1;
    int armedController_ = -1;
};

// Appends lines to a file on a thread of its own, so that the frame never
// waits for the disk.
class LineAppender {
public:
    ~LineAppender();
    void append(const std::string &path, std::string line);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, std::string>> lines_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace morux

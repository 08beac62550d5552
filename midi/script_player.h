// Delivers a parsed MIDI script at its times: each call hands out the messages
// whose time has come, in order, as many as there is room for; the others wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "midi_text_format.h"

namespace morux {

class ScriptPlayer {
public:
    void load(std::vector<TimedMessage> messages)
    {
        messages_ = std::move(messages);
        next_ = 0;
    }

    // Messages due at seconds (since the script's start), up to room, into out.
    int takeDue(double seconds, int32_t *out, int room)
    {
        int taken = 0;
        while (taken < room && next_ < messages_.size() && messages_[next_].seconds <= seconds)
            out[taken++] = messages_[next_++].message;
        return taken;
    }

    size_t remaining() const { return messages_.size() - next_; }

private:
    std::vector<TimedMessage> messages_;
    size_t next_ = 0;
};

}  // namespace morux

// A MIDI script played by the frame counter (offline render): frame k takes
// the messages whose time falls in [k / fps, (k + 1) / fps), as many as the
// frame list has room for; the rest wait for the next frame, as in the live
// script player.
#pragma once

#include <array>
#include <vector>

#include "control_source.h"
#include "midi_text_format.h"
#include "script_player.h"

namespace morux {

class FrameScriptSource : public ControlSource {
public:
    FrameScriptSource(std::vector<TimedMessage> messages, int fps);

    const char *name() const override { return "script"; }
    void collect(EventList &frame) override;
    size_t remaining() const { return player_.remaining(); }

private:
    ScriptPlayer player_;
    int fps_;
    int64_t frame_ = 0;
    std::array<int32_t, MORU_MAX_EVENTS> due_{};
};

}  // namespace morux

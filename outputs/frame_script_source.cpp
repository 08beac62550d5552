/*
 * collect() advances one frame per call and moves the player's messages due by that frame's window
 * end into the list.
 */
#include "frame_script_source.h"

#include <utility>

#include "frame_schedule.h"

namespace morux {

FrameScriptSource::FrameScriptSource(std::vector<TimedMessage> messages, int fps) : fps_(fps)
{
    player_.load(std::move(messages));
}

void FrameScriptSource::collect(EventList &frame)
{
    const int room = MORU_MAX_EVENTS - frame.count();
    // frame_ advances on every call, so the k-th collect() is frame k.
    const int taken = player_.takeDue(frameWindowLast(frame_++, fps_), due_.data(), room);
    for (int i = 0; i < taken; ++i) frame.push(due_[static_cast<size_t>(i)]);
}

}  // namespace morux

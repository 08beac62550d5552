// What becomes of live MIDI on its way into the frame: MIDI learn binds the
// first message after an arming, the controller map (MORUX_MIDI_MAP)
// translates, and the MIDI clock's tempo controllers join. Messages a
// translation makes beyond the frame's room wait for the next frame, as the
// queue's do. Frame thread, except ClockFollower::receive.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "clock_follower.h"
#include "controller_map.h"
#include "midi_learn.h"

namespace morux {

class InputQueue;

class LiveControls {
public:
    // Where learned rules go without MORUX_MIDI_MAP: in the working folder.
    static constexpr const char *kLearnedMapFile = "morux-learned.map";

    // Reads the map at path, saying on stderr what was loaded and every line
    // skipped; false when it cannot be read or is refused (no map is used).
    bool loadMap(const std::string &path);
    void clearMap();

    // The frame's live messages, at most room, into out: the clock's
    // controllers, then what the queue holds, through learn and the map.
    int take(InputQueue &queue, double seconds, int32_t *out, int room);
    // Every routed message of the frame: the selection, learn arming.
    void routed(const int32_t *messages, int count);

    ClockFollower &clock() { return clock_; }
    const ControllerMap &map() const { return map_; }

private:
    void learn(const MapRule &rule);
    // Copies what fits into out, keeps the rest for the next frame.
    void emit(const int32_t *messages, int count, int32_t *out, int room, int &taken);

    ControllerMap map_;
    std::string mapPath_;
    MidiLearn learn_;
    LineAppender appender_;
    ClockFollower clock_;
    std::array<int32_t, 2 * kMapMaxOutputs> carry_{};
    int carried_ = 0;
};

}  // namespace morux

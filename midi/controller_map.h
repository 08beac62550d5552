// Controller maps (MORUX_MIDI_MAP): a text file that translates what a
// controller sends into the engine's messages before they are routed. One
// rule a line, "source -> target, target, ...", for example
//
//   cc 21 ch 1 -> cc 7 ch 4                 fader 1 drives track 3's volume
//   cc 1 any in 0-63 -> cc 8 ch 1 0-127     half a fader scaled to a full crossfade
//   cc 9 ch 1 -> crossfade all              one crossfader for all 16 tracks
//   cc 16-31 ch 1 -> param 1 selected       (number range: each number alike)
//   note 36-43 ch 10 -> texture ch 1        pad n picks texture slot n - 36
//   note 44-51 ch 10 -> effect ch 2 from 8  pad n picks effect slot 8 + n - 44
//   note 60 ch 1 -> tap                     note 61 ch 1 -> restart
//   note 62 ch 1 -> cc 52 ch 1 = 5          a fixed value
//
// Channels are written 1 to 16 (channel n is track n - 1). The README gives
// the whole grammar. Pure code: no files, no MIDI system; the frame-side
// translate neither allocates nor blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morux {

struct MapSource {
    enum Kind { ControlChange, Note } kind = ControlChange;
    int first = 0, last = 0;  // controller or note numbers, inclusive
    int channel = -1;         // 0..15, or -1 for any channel
    int low = 0, high = 127;  // the values that match, scaled from this range
};

struct MapTarget {
    enum Kind { Controller, CrossfadeAll, SelectedParam, Tap, Restart, TextureClip, EffectClip } kind = Controller;
    int channel = 0;          // Controller, TextureClip, EffectClip: 0..15
    int controller = 0;       // Controller: the number; SelectedParam: 0..15
    int low = 0, high = 127;  // scaled output range
    int fixed = -1;           // Controller: a fixed value (0..127), or -1 to scale
    int firstSlot = 0;        // clips: the slot of the source's first number
};

struct MapRule {
    MapSource source;
    std::vector<MapTarget> targets;
    int line = 0;  // in its file, for messages
};

struct MapLoad {
    std::vector<MapRule> rules;
    std::vector<std::string> problems;  // "LINE: what is wrong", lines skipped
    std::string refusal;                // not empty: the map forms a loop, use none of it
};

// Parses a whole map; malformed lines are listed and skipped, a loop refuses
// the map.
MapLoad parseControllerMap(const std::string &text);
// One rule; empty when line is fine, else what is wrong. Blank and comment lines give no rule.
std::string parseMapLine(const std::string &line, int number, std::vector<MapRule> &rules);
// Empty when no chain of rules leads back to where it started (a rule whose
// output matches its own source included), else the first loop found. The
// map is applied once to what arrives; a loop would feed itself through a
// rig that patches morux's output back into its input.
std::string findMapLoop(const std::vector<MapRule> &rules);
// The map line of a rule, as parseMapLine reads it back.
std::string formatMapRule(const MapRule &rule);

// Most messages one incoming message can become (crossfade all is 16).
constexpr int kMapMaxOutputs = 64;

class ControllerMap {
public:
    ControllerMap() { load({}); }
    // Keeps room so that learned rules do not allocate while the show plays.
    void load(std::vector<MapRule> rules);
    // false (and the map unchanged) when rule would make a loop or the room is used up.
    bool add(const MapRule &rule);
    bool empty() const { return rules_.empty(); }
    size_t size() const { return rules_.size(); }

    // The selected track, followed from the routed frame (controller 20).
    void follow(const int32_t *messages, int count);
    int selectedTrack() const { return selected_; }

    // The messages message becomes, at most room, into out: itself when no
    // rule matches, nothing when a rule matches but gives nothing (a release).
    int translate(int32_t message, int32_t *out, int room) const;

private:
    std::vector<MapRule> rules_;
    int selected_ = 0;
};

}  // namespace morux

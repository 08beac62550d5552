// Sets on disk: the instrument's playable state as a MIDI script in the text
// format of midi/midi_text_format.h, every message at time 0, so a set can be
// read, edited and replayed like any script. Formatting, reading with the
// malformed lines listed, the slot check of a loaded set, writing that never
// leaves a broken file (a temporary file, fsync, rename), and the names of
// the sets folder. No GL, no engine; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace morux {

// The last line of every set written: a set cut short has no such line.
extern const char kSetEndLine[];

// The set's text: a comment line naming title, one "0 status data1 data2"
// line per message, and kSetEndLine.
std::string formatSet(const int32_t *messages, int count, const char *title);

struct SetFileRead {
    bool readable = false;
    std::string error;                // why the file could not be read
    std::vector<int32_t> messages;    // file order
    std::vector<int> malformedLines;  // 1-based
};
SetFileRead readSetFile(const std::string &path);
// One line on stderr per malformed line of the set read from path.
void reportMalformedSetLines(const std::string &path, const SetFileRead &read);

// The slots filled now, each of 128.
struct FilledSlots {
    const bool *effects;
    const bool *textures;
};
// Marks in slots (128 entries, cleared first) each texture slot a texture
// (53) message of messages names: the slots a set needs filled.
void markTextureSlotsNamed(const int32_t *messages, int count, bool slots[128]);

// Drops from messages every track message (HeldControllers::ofTrack, and
// anything but a control change) of each track whose effect (52) or texture
// (53) message names a slot that is not filled, so the track stays as it is;
// tracks[] (16 entries) is set true for each track dropped. Returns the new
// count. The track of a message is its channel.
int dropTracksNamingEmptySlots(int32_t *messages, int count, const FilledSlots &filled, bool tracks[16]);

// Writes text to path so that path holds either its previous content or all
// of text, whatever stops the process: a temporary file beside it, flushed to
// the disk, renamed over path, the folder flushed. false with error set when
// a step fails (the temporary file is removed).
bool writeFileAtomically(const std::string &path, const std::string &text, std::string &error);

// "YYYYMMDD-HHMMSS-mmm.txt" of the local time: names sort in time order.
std::string timedSetName(std::time_t seconds, int milliseconds);

// The names of the sets in folder ("*.txt", not the temporary files), sorted.
std::vector<std::string> listSetNames(const std::string &folder);

// The name after (step +1) or before (step -1) current in names, sorted;
// without current, the first or last; wraps at the ends. "" when names is empty.
std::string neighbourSetName(const std::vector<std::string> &names, const std::string &current, int step);

}  // namespace morux

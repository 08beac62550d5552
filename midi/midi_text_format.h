// The text format of MIDI scripts and records, one message a line:
// "seconds status data1 data2", e.g. "0.5 b0 7 127". The time is a decimal with
// "." as the point whatever the locale, the status two hexadecimal digits, the
// data bytes decimal 0 to 127. Blank lines and lines whose first non-blank
// character is '#' are skipped. Also the byte-level packing of short messages.
// Pure code: no MIDI system, no files, no locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morux {

struct TimedMessage {
    double seconds;
    int32_t message;  // packed: status, data 1 << 8, data 2 << 16
};

struct MidiScript {
    std::vector<TimedMessage> messages;  // in time order, file order among equal times
    std::vector<int> malformedLines;     // 1-based numbers of the lines skipped
};

// Parses a whole script; never fails, bad lines are listed and skipped.
MidiScript parseMidiScript(const char *text, size_t length);

// Longest line formatMidiRecordLine writes, with its line end and terminator.
constexpr size_t kMidiRecordLineMax = 40;
// Writes one record line (time in whole milliseconds, three decimals) with its
// line end into out; answers the number of characters written.
size_t formatMidiRecordLine(char *out, uint32_t milliseconds, int32_t message);

// Bytes on the wire for a message starting with status: 1 to 3, or 0 for a byte
// that is not a status (a data byte below 0x80), which is never sent.
int midiMessageLength(int status);

// Packs a short message of 1 to 3 bytes; false (nothing packed) for 0 bytes or
// more than 3 (system exclusive and the like).
bool packMidiBytes(const unsigned char *bytes, size_t count, int32_t &message);

}  // namespace morux

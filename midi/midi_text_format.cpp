/*
 * Reads and writes the text form of timed MIDI messages, one "seconds status data1 data2" line
 * each, and gives wire lengths for packed messages. parseMidiScript splits the text into lines,
 * skips blank and "#" lines, parses the rest with LineReader and keeps the numbers of those that
 * fail; the messages are then sorted by time. formatMidiRecordLine writes the same layout from
 * milliseconds. LineReader moves one position forward through a line, so each field read starts
 * where the last one ended.
 */
#include "midi_text_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "moruMidiEvents.h"

namespace morux {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the fields of one line left to right; every read fails on anything
// unexpected, so one malformed field rejects the whole line.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line_(line) {}

    bool atEnd() const { return pos_ >= line_.size(); }
    char peek() const { return atEnd() ? '\0' : line_[pos_]; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(line_[pos_])) ++pos_;
    }

    // At least one blank, then the next field.
    bool separator()
    {
        // Fails at the end of the line, so a line missing its last field is rejected instead of
        // read as empty.
        if (atEnd() || !isBlank(line_[pos_])) return false;
        skipBlanks();
        return !atEnd();
    }

    // digits ["." digits] or "." digits; no sign, no exponent.
    bool seconds(double &value)
    {
        double whole = 0.0;
        int wholeDigits = 0;
        while (isDigit(peek())) {
            // Whole seconds have no digit limit; a long enough run turns into infinity and the
            // isfinite check below refuses it.
            whole = whole * 10.0 + (line_[pos_++] - '0');
            ++wholeDigits;
        }
        uint64_t fraction = 0;
        double scale = 1.0;
        int fractionDigits = 0;
        if (peek() == '.') {
            ++pos_;
            while (isDigit(peek())) {
                // Beyond nine decimals (a nanosecond) the digits change nothing we can time.
                if (fractionDigits < 9) {
                    fraction = fraction * 10 + static_cast<uint64_t>(line_[pos_] - '0');
                    scale *= 10.0;
                }
                ++pos_;
                ++fractionDigits;
            }
        }
        // A lone "." has no digits and is refused; ".5" gives whole 0, fraction 5, scale 10, so
        // 0.5, and "5." gives 5.
        if (wholeDigits + fractionDigits == 0) return false;
        value = whole + static_cast<double>(fraction) / scale;
        return std::isfinite(value);
    }

    bool statusByte(int &value)
    {
        // Exactly two hex digits in either case; pos_ never passes the end, so the subtraction
        // cannot wrap.
        if (line_.size() - pos_ < 2) return false;
        const int high = hexValue(line_[pos_]);
        const int low = hexValue(line_[pos_ + 1]);
        if (high < 0 || low < 0) return false;
        pos_ += 2;
        value = high * 16 + low;
        return true;
    }

    bool dataByte(int &value)
    {
        int digits = 0;
        value = 0;
        // At most four digits are read, so a fifth is left for the end-of-line check to reject;
        // "128" is refused, "0127" reads as 127.
        while (isDigit(peek()) && digits < 4) {
            value = value * 10 + (line_[pos_++] - '0');
            ++digits;
        }
        return digits > 0 && value <= 127;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

bool parseMessageLine(std::string_view line, TimedMessage &out)
{
    LineReader reader(line);
    int status = 0, data1 = 0, data2 = 0;
    reader.skipBlanks();
    if (!reader.seconds(out.seconds)) return false;
    if (!reader.separator() || !reader.statusByte(status)) return false;
    if (!reader.separator() || !reader.dataByte(data1)) return false;
    if (!reader.separator() || !reader.dataByte(data2)) return false;
    reader.skipBlanks();
    // Anything but blanks after the third field, such as a trailing comment, rejects the line.
    if (!reader.atEnd()) return false;
    out.message = moruPackMidi(status, data1, data2);
    return true;
}

bool isSkippedLine(std::string_view line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

MidiScript parseMidiScript(const char *text, size_t length)
{
    MidiScript script;
    const std::string_view all(text, length);
    size_t start = 0;
    int lineNumber = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        // After the last line start steps one past the end and the loop ends, so a final newline
        // adds no empty line.
        start = end + 1;
        ++lineNumber;
        // The carriage return of a CRLF line is dropped so it does not count as trailing text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isSkippedLine(line)) continue;
        TimedMessage message{};
        if (parseMessageLine(line, message))
            script.messages.push_back(message);
        else
            script.malformedLines.push_back(lineNumber);
    }
    // stable_sort keeps file order among messages with equal times.
    std::stable_sort(script.messages.begin(), script.messages.end(),
                     [](const TimedMessage &a, const TimedMessage &b) { return a.seconds < b.seconds; });
    return script;
}

// 1234 milliseconds and a packed 90 3C 64 give "1.234 90 60 100".
size_t formatMidiRecordLine(char *out, uint32_t milliseconds, int32_t message)
{
    // Integers only, so the locale's decimal point never enters the file.
    const int written = std::snprintf(out, kMidiRecordLineMax, "%u.%03u %02x %d %d\n", milliseconds / 1000u,
                                      milliseconds % 1000u, moruMidiStatus(message), moruMidiData1(message),
                                      moruMidiData2(message));
    // A negative snprintf result, an error, becomes 0.
    return written > 0 ? static_cast<size_t>(written) : 0;
}

int midiMessageLength(int status)
{
    // Data bytes below 0x80 and values beyond a byte give 0, which senders treat as nothing to
    // send.
    if (status < 0x80 || status > 0xFF) return 0;
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 2;
    case 0xF0: break;
    default: return 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    case 0xF0: return 3;  // a packed exclusive can only be the three bytes F0 xx F7
    default: return 1;
    }
}

bool packMidiBytes(const unsigned char *bytes, size_t count, int32_t &message)
{
    if (count == 0 || count > 3) return false;
    // Missing data bytes are packed as 0; more than three bytes cannot be packed and are refused.
    message = moruPackMidi(bytes[0], count > 1 ? bytes[1] : 0, count > 2 ? bytes[2] : 0);
    return true;
}

}  // namespace morux

/*
 * Tests the text form of MIDI used for scripts and records, plus two byte-level helpers.
 * parseMidiScript turns lines of "time, hex status, two decimal data bytes" into timed packed
 * messages and lists the numbers of the lines it rejected. formatMidiRecordLine writes one such
 * line. midiMessageLength gives a message's byte count from its status, and packMidiBytes packs
 * one to three bytes. Every expected message is built with moruPackMidi, so the tests check
 * agreement with that packing, not a bit layout. The record-line test parses its own output, which
 * checks writer and parser as a pair.
 */
#include "midi_text_format.h"

#include <gtest/gtest.h>

#include <string>

#include "moruMidiEvents.h"

namespace morux {
namespace {

// Passes the text's own length, because the parser takes a pointer and a size rather than a
// zero-terminated string.
MidiScript parse(const std::string &text) { return parseMidiScript(text.data(), text.size()); }

// One accepted line, with the time and the three fields it must yield.
struct GoodLine {
    const char *line;
    double seconds;
    int status, data1, data2;
};

TEST(MidiScriptParser, ReadsEveryFieldOfAGoodLine)
{
    // The cases cover a point before or after the digits, upper- and lower-case hex, tabs and runs
    // of spaces as separators, trailing blanks and a carriage return. The last case expects the
    // time cut to 0.123456789, because EXPECT_DOUBLE_EQ allows only a few units of last place.
    const GoodLine cases[] = {
        {"0.5 b0 7 127", 0.5, 0xB0, 7, 127},
        {"0 90 60 100", 0.0, 0x90, 60, 100},
        {"12 C3 5 0", 12.0, 0xC3, 5, 0},
        {".25 e1 0 64", 0.25, 0xE1, 0, 64},
        {"3. f8 0 0", 3.0, 0xF8, 0, 0},
        {"\t1.125\tb5  52\t9   ", 1.125, 0xB5, 52, 9},
        {"2.5 b0 7 1\r", 2.5, 0xB0, 7, 1},
        {"0.123456789012 80 1 2", 0.123456789, 0x80, 1, 2},
    };
    for (const GoodLine &c : cases) {
        // Labels each failure with its input line, since every case in the loop would otherwise
        // report the same source position.
        SCOPED_TRACE(c.line);
        const MidiScript script = parse(c.line);
        // ASSERT leaves the whole test on a rejected line, so messages[0] is never read from an
        // empty vector.
        ASSERT_TRUE(script.malformedLines.empty());
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_DOUBLE_EQ(script.messages[0].seconds, c.seconds);
        EXPECT_EQ(script.messages[0].message, moruPackMidi(c.status, c.data1, c.data2));
    }
}

TEST(MidiScriptParser, ReportsEachMalformedLineByNumberAndKeepsTheRest)
{
    // Each entry must be rejected as a whole line; its trailing comment names the one rule it
    // breaks.
    const char *malformed[] = {
        "0.5 b0 7",          // a field missing
        "0.5 b0 7 127 3",    // one too many
        "-1 b0 7 1",         // negative time
        "1e3 b0 7 1",        // exponent
        "0,5 b0 7 1",        // comma as decimal point
        "0.5 b 7 1",         // one hex digit
        "0.5 0xb0 7 1",      // prefixed
        "0.5 g0 7 1",        // not hex
        "0.5 b0 128 1",      // data beyond 7 bits
        "0.5 b0 7 -1",       // signed data
        "0.5 b0 0x7 1",      // hex data
        "abc",               // no number
        ". b0 7 1",          // a point alone is no time
        "0.5b0 7 1",         // no separator
        "inf b0 7 1",        // words are no times
        "0.5 b0 7 1 # note", // comments only on their own line
    };
    std::string text = "# rehearsal\n\n0 b0 7 10\n";
    for (const char *line : malformed) text += std::string(line) + "\n";
    // An indented comment and a line of only spaces must be skipped without being reported, and a
    // good line after all the bad ones must still be kept.
    text += "   # indented comment\n   \n9 b0 7 20\n";

    const MidiScript script = parse(text);

    std::vector<int> expectedLines;
    for (size_t i = 0; i < std::size(malformed); ++i) expectedLines.push_back(4 + static_cast<int>(i));
    EXPECT_EQ(script.malformedLines, expectedLines);
    // Only the two good lines survive; rejecting a line must not drop its neighbours.
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[0].message, moruPackMidi(0xB0, 7, 10));
    EXPECT_EQ(script.messages[1].message, moruPackMidi(0xB0, 7, 20));
}

TEST(MidiScriptParser, PutsMessagesInTimeOrderKeepingFileOrderAmongEqualTimes)
{
    // The times 2, 1, 1, 0.5, 2 must come out as 0.5, 1, 1, 2, 2. The two pairs of equal times
    // check that the sort is stable, keeping data value 1 before 2 and 3 before 4.
    const MidiScript script = parse("2 b0 7 3\n1 b0 7 1\n1 b0 7 2\n0.5 b1 8 0\n2 b0 7 4");
    ASSERT_EQ(script.messages.size(), 5u);
    const int32_t expected[] = {moruPackMidi(0xB1, 8, 0), moruPackMidi(0xB0, 7, 1), moruPackMidi(0xB0, 7, 2),
                                moruPackMidi(0xB0, 7, 3), moruPackMidi(0xB0, 7, 4)};
    // The streamed index names the position that differs.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(script.messages[i].message, expected[i]) << i;
}

TEST(MidiScriptParser, SkipsWindowsLineEndsAndATextWithoutFinalLineEnd)
{
    // CR LF endings, a blank line that holds only CR LF, and a last line with no line end must all
    // parse without a rejected line.
    const MidiScript script = parse("# head\r\n0 b0 7 1\r\n\r\n1 b0 7 2");
    EXPECT_TRUE(script.malformedLines.empty());
    EXPECT_EQ(script.messages.size(), 2u);
}

TEST(MidiRecordLine, WritesTimeStatusAndDataThatReadBackTheSame)
{
    // Milliseconds are written as seconds with exactly three decimals, so 61005 gives 61.005. The
    // status is two lower-case hex digits, padded with a zero for 0x05. The largest uint32_t,
    // 4294967295, gives 4294967.295, the longest time that must fit in kMidiRecordLineMax.
    const struct {
        uint32_t milliseconds;
        int32_t message;
        const char *line;
    } cases[] = {
        {0, moruPackMidi(0xB0, 7, 127), "0.000 b0 7 127\n"},
        {61005, moruPackMidi(0x9F, 60, 0), "61.005 9f 60 0\n"},
        {4294967295u, moruPackMidi(0x05, 0, 1), "4294967.295 05 0 1\n"},
    };
    for (const auto &c : cases) {
        char line[kMidiRecordLineMax];
        // The line is read back by its returned length, so the test does not depend on a
        // terminating zero.
        const size_t length = formatMidiRecordLine(line, c.milliseconds, c.message);
        EXPECT_EQ(std::string(line, length), c.line);
        const MidiScript back = parseMidiScript(line, length);
        ASSERT_EQ(back.messages.size(), 1u);
        EXPECT_EQ(back.messages[0].message, c.message);
        // Dividing by 1000.0 in double gives the same value the three written decimals parse to.
        EXPECT_DOUBLE_EQ(back.messages[0].seconds, c.milliseconds / 1000.0);
    }
}

TEST(MidiWire, LengthFollowsTheStatus)
{
    // Bytes below 0x80 are not status bytes and give 0. Channel messages take 3 bytes, except 0xC0
    // to 0xDF, which take 2. Among system messages, 0xF1 and 0xF3 take 2, 0xF0 and 0xF2 take 3,
    // and 0xF6 and above take 1.
    const struct {
        int status, length;
    } cases[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB3, 3}, {0xC0, 2}, {0xDF, 2},
                 {0xE0, 3}, {0xF0, 3}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF7, 1}, {0xF8, 1},
                 {0xFE, 1}, {0xFF, 1}};
    // Prints the failing status in hex.
    for (const auto &c : cases) EXPECT_EQ(midiMessageLength(c.status), c.length) << std::hex << c.status;
}

TEST(MidiWire, PacksOneToThreeBytesAndRefusesLonger)
{
    // The fourth byte exists so that a requested length of 4 still reads inside the array. Bytes
    // beyond the given length are packed as zero.
    const unsigned char bytes[] = {0xB2, 7, 99, 0xF7};
    int32_t message = -1;
    EXPECT_TRUE(packMidiBytes(bytes, 3, message));
    EXPECT_EQ(message, moruPackMidi(0xB2, 7, 99));
    EXPECT_TRUE(packMidiBytes(bytes, 2, message));
    EXPECT_EQ(message, moruPackMidi(0xB2, 7, 0));
    EXPECT_TRUE(packMidiBytes(bytes, 1, message));
    EXPECT_EQ(message, moruPackMidi(0xB2, 0, 0));
    // A sentinel: after the refused lengths 4 and 0 it must still read 42, so a refusal leaves the
    // output untouched.
    message = 42;
    EXPECT_FALSE(packMidiBytes(bytes, 4, message));
    EXPECT_FALSE(packMidiBytes(bytes, 0, message));
    EXPECT_EQ(message, 42);
}

}  // namespace
}  // namespace morux

// libFuzzer entry for the MIDI script parser: any text parses into messages
// in time order with finite, non-negative times and data bytes below 128, every
// skipped line numbered within the text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "midi_text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const morux::MidiScript script = morux::parseMidiScript(text, size);
    const long lines = std::count(text, text + size, '\n') + 1;
    double previous = 0.0;
    for (const morux::TimedMessage &m : script.messages) {
        if (!std::isfinite(m.seconds) || m.seconds < previous) __builtin_trap();
        previous = m.seconds;
        if (((m.message >> 8) & 0x80) || ((m.message >> 16) & 0x80) || (m.message >> 24)) __builtin_trap();
        char line[morux::kMidiRecordLineMax];
        const size_t written = morux::formatMidiRecordLine(line, static_cast<uint32_t>(std::min(m.seconds, 4.0e6) * 1000.0), m.message);
        if (written == 0 || written >= sizeof line) __builtin_trap();
    }
    for (int number : script.malformedLines)
        if (number < 1 || number > lines) __builtin_trap();
    return 0;
}

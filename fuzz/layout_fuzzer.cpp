// libFuzzer entry for the layout reader: the first byte picks the record kind
// and the echo, the rest is the file's text. Any text must read without
// fault, and a placed key must be one of the table's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "layout_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    static const morux::RecordKind kinds[] = {morux::RecordKind::Absolute, morux::RecordKind::Fractional,
                                              morux::RecordKind::Colour};
    static const morux::LayoutEcho echoes[] = {morux::LayoutEcho::None, morux::LayoutEcho::MatchedPixels,
                                               morux::LayoutEcho::RecordsAndFractions,
                                               morux::LayoutEcho::RecordsAndPixels};
    const morux::RecordKind kind = kinds[data[0] % 3];
    const morux::LayoutEcho echo = echoes[(data[0] / 3) % 4];
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);

    morux::LayoutTable table({"MORU_REND1", "MORU_REND2", "a", "b"});
    table.readText(text, kind, morux::PixelRect{10, 20, 1024, 768}, echo);
    for (const morux::LayoutEntry &entry : table.entries()) {
        if (entry.rect && !entry.found) __builtin_trap();
        if (entry.found && text.find(entry.key) == std::string::npos) __builtin_trap();
    }
    return 0;
}

// libFuzzer entry for the skinprobe structure reader: any file is read into
// keys within the limits, or refused with a message. (A NUL byte cuts a key
// short, possibly to nothing: such a file is no text and the key is harmless.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "structure_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fmemopen cannot open an empty buffer for reading on every libc.
    if (size == 0) return 0;
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    if (!file) std::abort();
    const morux::StructureKeys result = morux::readStructureKeys(file, "fuzz.txt");
    std::fclose(file);
    if (result.keys.size() > morux::StructureKeys::kMaxRecords) __builtin_trap();
    for (const std::string &key : result.keys)
        if (key.size() > morux::StructureKeys::kMaxKeyLength) __builtin_trap();
    return 0;
}

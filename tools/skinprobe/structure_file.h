// The keys of a structure file: fractional layout records "%s %f %f %f %f",
// of which only the keys and their order matter.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace morux {

struct StructureKeys {
    static constexpr std::size_t kMaxRecords = 100;
    static constexpr std::size_t kMaxKeyLength = 99;

    std::vector<std::string> keys;
    std::string error;  // the message line when the file is refused
};

// Reads records until end of input, as tokens: a key, then up to four numbers;
// a number that does not parse ends the record and starts the next one.
// Refuses a key over 99 characters and more than 100 records. path only names
// the file in the messages.
StructureKeys readStructureKeys(std::FILE *file, const char *path);

}  // namespace morux

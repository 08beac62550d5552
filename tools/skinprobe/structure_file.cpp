/*
 * Splits a structure file into its keys and skips the numbers after each one. It stops with a
 * message at the first over-long key or at the 101st record.
 */
#include "structure_file.h"

#include <cstring>

namespace morux {

StructureKeys readStructureKeys(std::FILE *file, const char *path)
{
    StructureKeys result;
    // "%100s" stores at most 100 characters plus the terminator, so an over-long key shows up as a
    // 100-character token.
    char key[StructureKeys::kMaxKeyLength + 2];
    while (std::fscanf(file, "%100s", key) == 1) {
        if (std::strlen(key) > StructureKeys::kMaxKeyLength) {
            result.error = "Error::key longer than 99 characters in " + std::string(path) + "\n";
            return result;
        }
        if (result.keys.size() == StructureKeys::kMaxRecords) {
            result.error = "Error::more than 100 records in " + std::string(path) + "\n";
            return result;
        }
        result.keys.emplace_back(key);
        float number;
        for (int i = 0; i < 4 && std::fscanf(file, "%f", &number) == 1; ++i) {
        }
    }
    return result;
}

}  // namespace morux

// The effect slots of a staged working directory by effect name, as the
// engine's bank scan fills them, for the demo show generator and its test:
// the files of effect_bank000/subbankNN in byte order of their names take the
// sub-bank's slots, eight at most. A "*.so" library is one effect named by its
// file name cut at the first dot; a "*.frei0r" list file offers one effect per
// plug-in name it lists (blank and "#" lines skipped); a "*.fs" shader is one
// effect named by its file name without ".fs". Every staged effect loads, so
// none gives its slot away. (tests/support/staged_effects.sh is the same rule
// for the shell tests.)
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "files_in_path.h"

namespace morux {

inline bool endsWith(const std::string &s, const char *suffix)
{
    const std::string tail(suffix);
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline std::map<std::string, int> stagedEffectSlots(const std::string &stage)
{
    constexpr int kSubBanks = 16, kSlotsPerSubBank = 8;
    std::map<std::string, int> slots;
    for (int subBank = 0; subBank < kSubBanks; ++subBank) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "/effect_bank000/subbank%.2d", subBank);
        int used = 0;
        const auto take = [&](const std::string &name) {
            if (used < kSlotsPerSubBank) slots.emplace(name, subBank * kSlotsPerSubBank + used++);
        };
        const FilesInPath listing(stage + folder + "/*");
        for (const std::string &file : listing.names()) {
            if (endsWith(file, ".so")) {
                take(file.substr(0, file.find('.')));
            } else if (endsWith(file, ".fs")) {
                take(file.substr(0, file.size() - 3));
            } else if (endsWith(file, ".frei0r")) {
                std::ifstream list(stage + folder + "/" + file);
                for (std::string line; std::getline(list, line);) {
                    line = line.substr(0, line.find('#'));
                    const size_t first = line.find_first_not_of(" \t\r");
                    if (first == std::string::npos) continue;
                    take(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
                }
            }
        }
    }
    return slots;
}

}  // namespace morux

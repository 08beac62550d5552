#include "effect_bank.h"

#include <cstdio>

#include "files_in_path.h"
#include "path_join.h"
#include "working_folder.h"

namespace morux {

bool isEffectLibraryName(const std::string &name)
{
    static const std::string suffix = ".so";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void EffectBank::scan(const std::string &root, const ConsoleSink &console)
{
    for (int s = 0; s < kSubBanks; ++s) scanSubBank(root, 0, s, console);
}

void EffectBank::scanSubBank(const std::string &root, int bank, int subBank, const ConsoleSink &console)
{
    char relative[64];
    std::snprintf(relative, sizeof relative, "effect_bank%.3d/subbank%.2d", bank, subBank);
    const std::string folder = inWorkingFolder(root, relative);
    const int offset = bank * kSlotCount + subBank * kSlotsPerSubBank;
    int count = 0;
    std::printf("Loading effect %d %d -- offset =%d\n", bank, subBank, offset);

    const FilesInPath listing(folder + "/*.so");
    for (const std::string &file : listing.names()) {
        if (!isEffectLibraryName(file)) continue;
        const int target = offset + count;
        if (target >= kSlotCount) return;
        char line[128];
        std::snprintf(line, sizeof line, "Reading Effect ...%s", file.c_str());
        if (console) console(line);
        moruEffect &effect = slots_[static_cast<size_t>(target)];
        const int result = effect.load(file.substr(0, file.find('.')).c_str(), pathJoin(folder, file));
        std::printf("Loading effect %s %d\n", effect.name(), target);
        if (result == 0 && ++count >= kSlotsPerSubBank) return;
    }
}

}  // namespace morux

/*
 * Owns the effect kinds and the 128 effect slots, and fills the slots by listing each sub-bank
 * folder and handing every file to the first kind that claims it. A kind gets the host view when
 * it is added and again whenever the view changes. scan only reads bank 0, so its sixteen
 * sub-banks of eight slots cover the table.
 */
#include "effect_bank.h"

#include <cstdio>

#include "files_in_path.h"
#include "working_folder.h"

namespace morux {

void EffectBank::addKind(std::unique_ptr<EffectKind> kind)
{
    kind->setHostView(hostView_);
    kinds_.push_back(std::move(kind));
}

void EffectBank::setHostView(const EffectHostView &view)
{
    hostView_ = view;
    for (const auto &kind : kinds_) kind->setHostView(view);
}

void EffectBank::scan(const std::string &root, const ConsoleSink &console)
{
    for (int s = 0; s < kSubBanks; ++s) scanSubBank(root, 0, s, console);
}

EffectKind *EffectBank::claim(const std::string &folder, const std::string &file,
                              std::vector<EffectCandidate> &out) const
{
    for (const auto &kind : kinds_)
        if (kind->claim(folder, file, out)) return kind.get();
    return nullptr;
}

void EffectBank::scanSubBank(const std::string &root, int bank, int subBank, const ConsoleSink &console)
{
    char relative[64];
    std::snprintf(relative, sizeof relative, "effect_bank%.3d/subbank%.2d", bank, subBank);
    const std::string folder = inWorkingFolder(root, relative);
    // Example: sub-bank 5 starts at slot 0 * 128 + 5 * 8 = 40.
    const int offset = bank * kSlotCount + subBank * kSlotsPerSubBank;
    int count = 0;
    std::printf("Loading effect %d %d -- offset =%d\n", bank, subBank, offset);

    const FilesInPath listing(folder + "/*");
    std::vector<EffectCandidate> candidates;
    for (const std::string &file : listing.names()) {
        candidates.clear();
        EffectKind *kind = claim(folder, file, candidates);
        if (!kind) continue;
        char line[128];
        std::snprintf(line, sizeof line, "Reading Effect ...%s", file.c_str());
        if (console) console(line);
        for (const EffectCandidate &candidate : candidates) {
            const int target = offset + count;
            if (target >= kSlotCount) return;
            moruEffect &effect = slots_[static_cast<size_t>(target)];
            // The slot is installed even when load returns null, which leaves it empty; only a
            // successful install advances count, so the next candidate takes the same slot.
            const int result = effect.install(candidate.name.c_str(), candidate.path, kind->load(candidate, console));
            std::printf("Loading effect %s %d\n", effect.name(), target);
            // Eight loaded effects end the sub-bank, so later files are not offered.
            if (result == 0 && ++count >= kSlotsPerSubBank) return;
        }
    }
}

}  // namespace morux

// The 128 effect slots and the scan that fills them from the effect bank
// folders effect_bank000/subbank00 .. subbank15, eight slots to a sub-bank.
#pragma once

#include <array>
#include <string>

#include "console_sink.h"
#include "effect_slot.h"

namespace morux {

class EffectBank {
public:
    static constexpr int kSlotCount = 128;
    static constexpr int kSubBanks = 16;
    static constexpr int kSlotsPerSubBank = 8;

    // Every library "*.so" (exact lower-case suffix) of each sub-bank goes, in
    // byte order of the file names, into the next free slot of the sub-bank;
    // a library that does not load leaves the slot to the next one. Banks are
    // looked for under root ("" is the working directory).
    void scan(const std::string &root, const ConsoleSink &console);

    moruEffect &slot(int i) { return slots_[static_cast<size_t>(i)]; }
    moruEffect *slots() { return slots_.data(); }

private:
    void scanSubBank(const std::string &root, int bank, int subBank, const ConsoleSink &console);

    std::array<moruEffect, kSlotCount> slots_;
};

// The name test of the effect scan: longer than 3 characters and ending
// exactly in ".so".
bool isEffectLibraryName(const std::string &name);

}  // namespace morux

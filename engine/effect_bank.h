// The 128 effect slots and the scan that fills them from the effect bank
// folders effect_bank000/subbank00 .. subbank15, eight slots to a sub-bank,
// through the registered effect kinds (engine/effect_kind.h).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "console_sink.h"
#include "effect_kind.h"
#include "effect_slot.h"

namespace morux {

class EffectBank {
public:
    static constexpr int kSlotCount = 128;
    static constexpr int kSubBanks = 16;
    static constexpr int kSlotsPerSubBank = 8;

    // Kinds are asked in registration order, so a kind that claims files
    // another would also take (frei0r's "*.so" beside native "*.so") is
    // registered before it. The bank owns its kinds; each learns the host
    // view set so far and every later one.
    void addKind(std::unique_ptr<EffectKind> kind);
    void setHostView(const EffectHostView &view);
    const EffectHostView &hostView() const { return hostView_; }

    // Every file of each sub-bank, in byte order of the names, is offered to
    // the kinds; the first that claims it names its effects, and each goes
    // into the next free slot of the sub-bank; an effect that does not load
    // leaves the slot to the next one. Banks are looked for under root ("" is
    // the working directory).
    void scan(const std::string &root, const ConsoleSink &console);

    moruEffect &slot(int i) { return slots_[static_cast<size_t>(i)]; }
    moruEffect *slots() { return slots_.data(); }

private:
    void scanSubBank(const std::string &root, int bank, int subBank, const ConsoleSink &console);
    // The kind that claims file, with its candidates in out; null when none does.
    EffectKind *claim(const std::string &folder, const std::string &file, std::vector<EffectCandidate> &out) const;

    std::vector<std::unique_ptr<EffectKind>> kinds_;
    EffectHostView hostView_;
    std::array<moruEffect, kSlotCount> slots_;
};

}  // namespace morux

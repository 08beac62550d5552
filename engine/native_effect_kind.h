// The first effect kind: native plug-in libraries, "name.so" in a sub-bank
// folder, bound through the eight exports of include/moruChanData.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "effect_kind.h"

namespace morux {

class NativeEffectKind : public EffectKind {
public:
    const char *name() const override { return "native"; }
    // Claims every name that passes isEffectLibraryName; the effect's name is
    // the file name cut at its first dot ("wave.v2.so" is "wave").
    bool claim(const std::string &folder, const std::string &file,
               std::vector<EffectCandidate> &out) const override;
    // Prints "moruEffect::LoadLibrary <path>", loads the library and binds
    // the eight exports in order; a library that does not open is named on
    // stderr, one missing an export is released silently.
    std::unique_ptr<Effect> load(const EffectCandidate &candidate, const ConsoleSink &console) override;
};

// The name test of native effect libraries: longer than 3 characters and
// ending exactly (lower case) in ".so".
bool isEffectLibraryName(const std::string &name);

}  // namespace morux

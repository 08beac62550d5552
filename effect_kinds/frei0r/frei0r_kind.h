// The frei0r effect kind: frei0r filters and generators (sources) as effect
// slots. A sub-bank offers them two ways:
//   - a frei0r plug-in file (name.so, placed or linked in the sub-bank),
//     recognised by its exports f0r_get_plugin_info / f0r_construct; the
//     slot is named after the file;
//   - a list file (name.frei0r, see frei0r_list_file.h) naming installed
//     plug-ins, one slot each, named after the plug-in.
// load() rejects, with a message naming the file: missing exports, an API
// version other than 1, f0r_init failing, a mixer (two or three inputs are
// not played yet), an unknown plug-in type or colour model, and a plug-in
// whose trial instance (f0r_construct at 320 x 240) answers null.
// Registered before the native kind, so that a frei0r .so is never tried as
// a native effect.
#pragma once

#include "effect_kind.h"

namespace morux::frei0r {

class Frei0rKind : public EffectKind {
public:
    explicit Frei0rKind(const EffectHostView &host = {}) : host_(host) {}

    const char *name() const override { return "frei0r"; }
    void setHostView(const EffectHostView &view) override { host_ = view; }
    bool claim(const std::string &folder, const std::string &file, std::vector<EffectCandidate> &out) const override;
    std::unique_ptr<Effect> load(const EffectCandidate &candidate, const ConsoleSink &console) override;

private:
    EffectHostView host_;
};

}  // namespace morux::frei0r

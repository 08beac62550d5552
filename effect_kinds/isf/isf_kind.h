// The ISF effect kind: claims "*.fs" files of an effect sub-bank (a ".vs"
// beside one is its vertex shader); the effect's name is the file name
// without ".fs". Loading compiles the shader there and then, so a file that
// does not compile is refused at the scan with the compiler's messages,
// mapped to the file's own lines, on stderr and the console.
#pragma once

#include "effect_kind.h"

namespace morux_isf {

class IsfKind : public morux::EffectKind {
public:
    explicit IsfKind(morux::EffectHostView host = {}) : host_(host) {}
    const char *name() const override { return "isf"; }
    void setHostView(const morux::EffectHostView &view) override { host_ = view; }
    bool claim(const std::string &folder, const std::string &file,
               std::vector<morux::EffectCandidate> &out) const override;
    std::unique_ptr<morux::Effect> load(const morux::EffectCandidate &candidate,
                                        const morux::ConsoleSink &console) override;

private:
    morux::EffectHostView host_;
};

// The name test of the claim: longer than ".fs" and ending exactly in it.
bool isIsfFileName(const std::string &file);

}  // namespace morux_isf

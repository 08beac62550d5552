/*
 * Implements the ISF kind's two steps: claim turns a "*.fs" file name into a candidate named after
 * the file without its extension, and load builds the effect from that candidate's path, reporting
 * a refusal instead of returning an effect.
 */
#include "isf_kind.h"

#include <cstdio>
#include <sstream>

#include "isf_effect.h"

namespace morux_isf {

bool isIsfFileName(const std::string &file)
{
    return file.size() > 3 && file.compare(file.size() - 3, 3, ".fs") == 0;
}

bool IsfKind::claim(const std::string &folder, const std::string &file, std::vector<morux::EffectCandidate> &out) const
{
    if (!isIsfFileName(file)) return false;
    // For "blur.fs" in folder "bank/fx" the candidate is named "blur" with path "bank/fx/blur.fs".
    out.push_back(morux::EffectCandidate{file.substr(0, file.size() - 3), folder + "/" + file});
    return true;
}

std::unique_ptr<morux::Effect> IsfKind::load(const morux::EffectCandidate &candidate, const morux::ConsoleSink &console)
{
    std::string error;
    std::unique_ptr<IsfEffect> effect = IsfEffect::load(candidate.path, host_, error);
    if (effect) return effect;
    std::fprintf(stderr, "isf: refused %s\n%s\n", candidate.path.c_str(), error.c_str());
    if (console) {
        std::istringstream lines(error);
        std::string line;
        // The first lines are enough on the panel; stderr has all of them.
        for (int n = 0; n < 3 && std::getline(lines, line); ++n) console(line.c_str());
    }
    return nullptr;
}

}  // namespace morux_isf

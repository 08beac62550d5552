/*
 * Parses the phase= options of a list-file line into parameter indexes, and computes the beat
 * phase those parameters take.
 */
#include "frei0r_phase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace morux::frei0r {

namespace {

constexpr const char *kPhaseOption = "phase=";

// Lower case, with '_' for a space: "Block width" and "block_width" match.
std::string comparable(const std::string &name)
{
    std::string out = name;
    // tolower gets the char as unsigned char, so bytes above 127 stay defined.
    for (char &c : out) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int findParam(const std::string &wanted, const std::vector<ParamInfo> &params)
{
    // A word of digits only is always an index, never a name, so a parameter whose name is all
    // digits can be reached only by index.
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        // At most four digits go to stol, which keeps it from overflowing, and longer ones find
        // nothing; "0012" is index 12.
        const long index = wanted.size() <= 4 ? std::stol(wanted) : -1;
        return index >= 0 && index < static_cast<long>(params.size()) ? static_cast<int>(index) : -1;
    }
    for (size_t p = 0; p < params.size(); ++p)
        if (comparable(params[p].name) == comparable(wanted)) return static_cast<int>(p);
    return -1;
}

}  // namespace

bool parsePhaseOptions(const std::string &options, const std::vector<ParamInfo> &params, std::vector<int> &phaseParams,
                       std::string &why)
{
    std::istringstream words(options);
    std::string word;
    std::vector<int> found;
    while (words >> word) {
        // Each whitespace-separated word must start with "phase=", and several phase= words add
        // up.
        if (word.compare(0, std::char_traits<char>::length(kPhaseOption), kPhaseOption) != 0) {
            why = "unknown option '" + word + "' (phase=PARAM is the one option)";
            return false;
        }
        std::istringstream names(word.substr(std::char_traits<char>::length(kPhaseOption)));
        std::string name;
        bool any = false;
        // Names are split at commas. A trailing comma adds nothing, while "phase=" alone yields no
        // name at all.
        while (std::getline(names, name, ',')) {
            any = true;
            const int p = findParam(name, params);
            if (p < 0) {
                why = "no parameter '" + name + "'";
                return false;
            }
            const int type = params[static_cast<size_t>(p)].type;
            if (type != F0R_PARAM_DOUBLE && type != F0R_PARAM_BOOL) {
                why = "parameter '" + params[static_cast<size_t>(p)].name +
                      "' is not a number or a switch; only double and bool parameters follow the beat phase";
                return false;
            }
            // A parameter named twice is kept once, at its first place.
            if (std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
        }
        if (!any) {
            why = "phase= names no parameter";
            return false;
        }
    }
    // phaseParams is written only when every word has parsed.
    phaseParams = found;
    return true;
}

double beatPhaseAt(double time, double bpm)
{
    // !(bpm > 0.0) also catches a NaN tempo.
    if (!(bpm > 0.0) || !std::isfinite(bpm) || !std::isfinite(time)) return 0.0;
    const double beat = 60.0 / bpm;
    // At 120 bpm a beat lasts 0.5 s, so time 1.25 gives an fmod of 0.25 and a phase of 0.5.
    const double phase = std::fmod(time, beat) / beat;
    // A negative time gives a negative fmod, and rounding may reach 1; both fall back to 0.
    return phase >= 0.0 && phase < 1.0 ? phase : 0.0;
}

}  // namespace morux::frei0r

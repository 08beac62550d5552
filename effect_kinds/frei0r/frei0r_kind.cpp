/*
 * Turns a sub-bank's files into frei0r effect candidates and loads each candidate into an effect.
 * claim() takes either a list file, adding one candidate per listed name with the list file as its
 * path, or a .so file that looks like a frei0r plug-in, adding one candidate named after the file.
 * load() resolves a list-file candidate's name through the search folders and opens the plug-in.
 * It checks the type, the update export and the colour model, then builds the effect with the host
 * view and applies any phase options. Each rejection is written to stderr and, when one is given,
 * to the console sink, and load() then answers null.
 */
#include "frei0r_kind.h"

#include <cstdio>

#include "frei0r_effect.h"
#include "frei0r_list_file.h"
#include "frei0r_phase.h"
#include "path_join.h"

namespace morux::frei0r {

namespace {

// The string must be strictly longer than the suffix, so a file named just ".so" does not match.
bool endsWith(const std::string &s, const char *suffix)
{
    const std::string t = suffix;
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

void say(const ConsoleSink &console, const std::string &line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    if (console) console(line.c_str());
}

}  // namespace

// Returns true when the file is frei0r's, whether or not it yields candidates; false leaves the
// file to the other kinds.
bool Frei0rKind::claim(const std::string &folder, const std::string &file, std::vector<EffectCandidate> &out) const
{
    const std::string path = pathJoin(folder, file);
    if (isListFileName(file)) {
        std::vector<ListEntry> entries;
        std::string why;
        if (!readListFile(path, entries, why)) {
            std::fprintf(stderr, "frei0r: list file %s %s\n", path.c_str(), why.c_str());
            // An unreadable list file is still claimed, with no candidates, so no other kind takes
            // it.
            return true;
        }
        // Each name is looked for at load, so that a missing one is said there, once.
        for (const ListEntry &entry : entries) out.push_back(EffectCandidate{entry.name, path, entry.options});
        return true;
    }
    // Both tests must pass; a .so without frei0r's exports is left for the other kinds.
    if (!endsWith(file, ".so") || !Plugin::looksLikeFrei0r(path)) return false;
    // The slot is named after the file without ".so", so "pixeliz0r.so" gives "pixeliz0r"; such a
    // candidate has no options.
    out.push_back(EffectCandidate{file.substr(0, file.size() - 3), path});
    return true;
}

std::unique_ptr<Effect> Frei0rKind::load(const EffectCandidate &candidate, const ConsoleSink &console)
{
    std::string path = candidate.path;
    // A list-file candidate carries the list file as its path, so the plug-in's own path is found
    // here, at load.
    if (isListFileName(path)) {
        path = findPlugin(candidate.name, searchFolders());
        if (path.empty()) {
            std::string folders;
            // Joins the folders with ", " for the message, e.g. "/usr/lib/frei0r-1,
            // /usr/local/lib/frei0r-1".
            for (const std::string &folder : searchFolders()) folders += (folders.empty() ? "" : ", ") + folder;
            say(console, "frei0r: " + candidate.path + " names " + candidate.name + ", which is in none of " + folders);
            return nullptr;
        }
    }
    std::string why;
    std::unique_ptr<Plugin> plugin = Plugin::open(path, why);
    if (!plugin) {
        say(console, "frei0r: " + path + " rejected: " + why);
        return nullptr;
    }
    const int type = plugin->type();
    // Mixers get their own message; any type other than filter and source is then rejected as
    // unknown.
    if (type == F0R_PLUGIN_TYPE_MIXER2 || type == F0R_PLUGIN_TYPE_MIXER3) {
        say(console, "frei0r: " + path + " is a mixer (" + std::to_string(type) + " inputs); mixers are not played yet");
        return nullptr;
    }
    if (type != F0R_PLUGIN_TYPE_FILTER && type != F0R_PLUGIN_TYPE_SOURCE) {
        say(console, "frei0r: " + path + " rejected: unknown plug-in type " + std::to_string(type));
        return nullptr;
    }
    if (!plugin->hasUpdate()) {
        say(console, "frei0r: " + path + " rejected: lacks the export f0r_update");
        return nullptr;
    }
    const int model = plugin->colorModel();
    if (model != F0R_COLOR_MODEL_BGRA8888 && model != F0R_COLOR_MODEL_RGBA8888 && model != F0R_COLOR_MODEL_PACKED32) {
        say(console, "frei0r: " + path + " rejected: unknown colour model " + std::to_string(model));
        return nullptr;
    }
    // The effect takes ownership of the plug-in; why carries the reason when the effect cannot be
    // made.
    std::unique_ptr<Frei0rEffect> effect = makeEffect(std::move(plugin), host_, candidate.name, why);
    if (!effect) {
        say(console, "frei0r: " + path + " rejected: " + why);
        return nullptr;
    }
    // Bad options do not reject the plug-in: it loads without phase parameters, and the message
    // says so.
    if (!candidate.options.empty()) {
        std::vector<int> phaseParams;
        if (parsePhaseOptions(candidate.options, effect->plugin().params(), phaseParams, why))
            effect->setPhaseParams(phaseParams);
        else
            say(console, "frei0r: " + candidate.path + ": " + candidate.name + " " + candidate.options + ": " + why +
                             "; the plug-in plays without it");
    }
    const ParamLayout &layout = effect->layout();
    // This is reported only when the controllers ran out; the counts come from the effect's
    // layout.
    if (layout.paramsLeftOut > 0)
        say(console, "frei0r: " + candidate.name + " has " + std::to_string(effect->plugin().params().size()) +
                         " parameters; the first " + std::to_string(layout.paramsPlayed) +
                         " take controllers 102 to 117, the last " + std::to_string(layout.paramsLeftOut) +
                         " keep their defaults");
    return effect;
}

}  // namespace morux::frei0r

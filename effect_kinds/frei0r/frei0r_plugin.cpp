#include "frei0r_plugin.h"

#include <map>

namespace morux::frei0r {

namespace {

// f0r_init and f0r_deinit are per library, not per Plugin: two slots may open
// the same file (dlopen hands back one mapping), so the library is initialised
// by its first Plugin and finished by its last. Keyed by f0r_init's address.
// Never destroyed: effects may outlive it in objects destroyed at exit.
std::map<void *, int> &openCounts()
{
    static auto *counts = new std::map<void *, int>();
    return *counts;
}

}  // namespace

bool Plugin::looksLikeFrei0r(const std::string &path)
{
    DynamicLibrary library;
    if (!library.open(path)) return false;
    return library.symbol("f0r_get_plugin_info") != nullptr || library.symbol("f0r_construct") != nullptr;
}

bool Plugin::bindAll(std::string &why)
{
    struct Export {
        const char *name;
        bool bound;
    };
    const Export exports[] = {
        {"f0r_init", library_.bind("f0r_init", init_)},
        {"f0r_deinit", library_.bind("f0r_deinit", deinit_)},
        {"f0r_get_plugin_info", library_.bind("f0r_get_plugin_info", pluginInfo_)},
        {"f0r_get_param_info", library_.bind("f0r_get_param_info", paramInfo_)},
        {"f0r_construct", library_.bind("f0r_construct", construct_)},
        {"f0r_destruct", library_.bind("f0r_destruct", destruct_)},
        {"f0r_set_param_value", library_.bind("f0r_set_param_value", setParam_)},
        {"f0r_get_param_value", library_.bind("f0r_get_param_value", getParam_)},
    };
    // Mixers may export only f0r_update2: f0r_update is asked for by the kind
    // once it knows the plug-in is no mixer.
    library_.bind("f0r_update", update_);
    for (const Export &e : exports) {
        if (!e.bound) {
            why = std::string("lacks the export ") + e.name;
            return false;
        }
    }
    return true;
}

std::unique_ptr<Plugin> Plugin::open(const std::string &path, std::string &why)
{
    std::unique_ptr<Plugin> plugin(new Plugin());
    plugin->path_ = path;
    if (!plugin->library_.open(path)) {
        why = plugin->library_.error();
        return nullptr;
    }
    if (!plugin->bindAll(why)) return nullptr;

    int &count = openCounts()[reinterpret_cast<void *>(plugin->init_)];
    if (count == 0 && plugin->init_() == 0) {
        openCounts().erase(reinterpret_cast<void *>(plugin->init_));
        why = "f0r_init failed";
        return nullptr;
    }
    ++count;
    plugin->initialised_ = true;

    f0r_plugin_info_t info{};
    plugin->pluginInfo_(&info);
    if (info.frei0r_version != FREI0R_MAJOR_VERSION) {
        why = "frei0r API version " + std::to_string(info.frei0r_version) + ", not " +
              std::to_string(FREI0R_MAJOR_VERSION);
        return nullptr;
    }
    plugin->name_ = info.name ? info.name : "";
    plugin->type_ = info.plugin_type;
    plugin->colorModel_ = info.color_model;
    const int count_params = info.num_params < 0 ? 0 : info.num_params;
    plugin->params_.resize(static_cast<size_t>(count_params));
    for (int i = 0; i < count_params; ++i) {
        f0r_param_info_t p{};
        plugin->paramInfo_(&p, i);
        plugin->params_[static_cast<size_t>(i)] = ParamInfo{p.name ? p.name : "", p.type};
    }
    return plugin;
}

Plugin::~Plugin()
{
    if (!initialised_) return;
    auto found = openCounts().find(reinterpret_cast<void *>(init_));
    if (found != openCounts().end() && --found->second == 0) {
        openCounts().erase(found);
        deinit_();
    }
}

}  // namespace morux::frei0r

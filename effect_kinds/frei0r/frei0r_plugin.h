// One frei0r plug-in library: opened with dlopen, its exports bound, its
// information and parameter descriptions read once. No GL here.
#pragma once

#include <frei0r.h>

#include <memory>
#include <string>
#include <vector>

#include "dynamic_library.h"

namespace morux::frei0r {

struct ParamInfo {
    std::string name;
    int type = F0R_PARAM_DOUBLE;
};

class Plugin {
public:
    // Opens path and binds every export of the frei0r 1.x interface, calls
    // f0r_init and reads the plug-in's information. Null with why set when the
    // file lacks an export (f0r_update aside: see hasUpdate), f0r_init fails
    // or the API version is not 1.
    static std::unique_ptr<Plugin> open(const std::string &path, std::string &why);
    // f0r_deinit once every Plugin on the same library is gone.
    ~Plugin();
    Plugin(const Plugin &) = delete;
    Plugin &operator=(const Plugin &) = delete;

    // True when the file exports f0r_get_plugin_info or f0r_construct, the
    // calls only a frei0r plug-in has (whatever else it lacks).
    static bool looksLikeFrei0r(const std::string &path);

    const std::string &path() const { return path_; }
    const std::string &name() const { return name_; }
    int type() const { return type_; }
    int colorModel() const { return colorModel_; }
    const std::vector<ParamInfo> &params() const { return params_; }
    // Filters and generators need f0r_update; mixers may have only f0r_update2.
    bool hasUpdate() const { return update_ != nullptr; }

    f0r_instance_t construct(unsigned width, unsigned height) const { return construct_(width, height); }
    void destruct(f0r_instance_t instance) const { destruct_(instance); }
    void setParam(f0r_instance_t instance, void *value, int index) const { setParam_(instance, value, index); }
    void getParam(f0r_instance_t instance, void *value, int index) const { getParam_(instance, value, index); }
    void update(f0r_instance_t instance, double time, const uint32_t *in, uint32_t *out) const
    {
        update_(instance, time, in, out);
    }

private:
    Plugin() = default;
    bool bindAll(std::string &why);

    DynamicLibrary library_;
    std::string path_;
    std::string name_;
    int type_ = F0R_PLUGIN_TYPE_FILTER;
    int colorModel_ = F0R_COLOR_MODEL_RGBA8888;
    std::vector<ParamInfo> params_;
    bool initialised_ = false;

    int (*init_)() = nullptr;
    void (*deinit_)() = nullptr;
    void (*pluginInfo_)(f0r_plugin_info_t *) = nullptr;
    void (*paramInfo_)(f0r_param_info_t *, int) = nullptr;
    f0r_instance_t (*construct_)(unsigned, unsigned) = nullptr;
    void (*destruct_)(f0r_instance_t) = nullptr;
    void (*setParam_)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*getParam_)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update_)(f0r_instance_t, double, const uint32_t *, uint32_t *) = nullptr;
};

}  // namespace morux::frei0r

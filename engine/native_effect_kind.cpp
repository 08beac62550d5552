#include "native_effect_kind.h"

#include <cstdio>

#include "dynamic_library.h"
#include "path_join.h"

namespace morux {

namespace {

// A loaded library and its eight exports. Once bound, the library stays
// mapped for the life of the process: the bank never unloads an effect.
class NativeEffect : public Effect {
public:
    explicit NativeEffect(DynamicLibrary library) : library_(std::move(library)) {}

    // The exports in the order the interface lists them; false at the first
    // one missing.
    bool bindExports()
    {
        return library_.bind("init", init_) && library_.bind("reset", reset_) && library_.bind("finish", finish_) &&
               library_.bind("sim", sim_) && library_.bind("draw", draw_) &&
               library_.bind("getNumParams", getNumParams_) && library_.bind("getParamName", getParamName_) &&
               library_.bind("getParamVal", getParamVal_);
    }
    void keep() { library_.keep(); }

    void init() override { init_(nullptr); }
    void reset(ChanData *context) override { reset_(context); }
    void finish(ChanData *context) override { finish_(context); }
    void sim(ChanData *context) override { sim_(context); }
    void draw(ChanData *context) override { draw_(context); }
    int getNumParams() override { return getNumParams_(); }
    char *getParamName(int k) override { return getParamName_(k); }
    unsigned char getParamVal(int chan, int k) override { return getParamVal_(chan, k); }

private:
    DynamicLibrary library_;
    MoruEffectInit init_ = nullptr;
    MoruEffectReset reset_ = nullptr;
    MoruEffectFinish finish_ = nullptr;
    MoruEffectSim sim_ = nullptr;
    MoruEffectDraw draw_ = nullptr;
    MoruEffectGetNumParams getNumParams_ = nullptr;
    MoruEffectGetParamName getParamName_ = nullptr;
    MoruEffectGetParamVal getParamVal_ = nullptr;
};

}  // namespace

bool isEffectLibraryName(const std::string &name)
{
    static const std::string suffix = ".so";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool NativeEffectKind::claim(const std::string &folder, const std::string &file,
                             std::vector<EffectCandidate> &out) const
{
    if (!isEffectLibraryName(file)) return false;
    out.push_back({file.substr(0, file.find('.')), pathJoin(folder, file)});
    return true;
}

std::unique_ptr<Effect> NativeEffectKind::load(const EffectCandidate &candidate, const ConsoleSink &)
{
    std::printf("moruEffect::LoadLibrary %s\n", candidate.path.c_str());
    DynamicLibrary library;
    if (!library.open(candidate.path)) {
        std::fprintf(stderr, "morux: %s\n", library.error().c_str());
        return nullptr;
    }
    auto effect = std::make_unique<NativeEffect>(std::move(library));
    // A library missing an export is released here (the effect's destructor
    // unloads it), so a broken file does not stay mapped.
    if (!effect->bindExports()) return nullptr;
    effect->keep();
    return effect;
}

}  // namespace morux

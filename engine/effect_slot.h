// One effect slot: an effect library bound through its eight exports, or
// empty. The wrappers answer in place of the library while the slot is empty.
#pragma once

#include <string>

#include "dynamic_library.h"
#include "moruChanData.h"

namespace morux {

class moruEffect {
public:
    static constexpr const char *kEmptyName = "--------";

    moruEffect();
    moruEffect(const moruEffect &) = delete;
    moruEffect &operator=(const moruEffect &) = delete;

    // Loads the library at path and binds the eight exports in order; on
    // success the slot takes the name and init runs once. 0 when the effect is
    // ready, 1 otherwise (the slot stays empty, the library is released).
    int load(const char *name, const std::string &path);

    bool loaded() const { return loaded_; }
    const char *name() const { return name_; }
    const std::string &path() const { return path_; }

    void init();
    void reset(ChanData *context);
    void finish(ChanData *context);
    void sim(ChanData *context);
    void draw(ChanData *context);
    int getNumParams();
    // The effect's label, or the slot's name while empty.
    char *getParamName(int k);
    unsigned char getParamVal(int chan, int k);

private:
    bool bindExports();

    DynamicLibrary library_;
    bool loaded_ = false;
    char name_[100];
    std::string path_;
    MoruEffectInit init_ = nullptr;
    MoruEffectReset reset_ = nullptr;
    MoruEffectFinish finish_ = nullptr;
    MoruEffectSim sim_ = nullptr;
    MoruEffectDraw draw_ = nullptr;
    MoruEffectGetNumParams getNumParams_ = nullptr;
    MoruEffectGetParamName getParamName_ = nullptr;
    MoruEffectGetParamVal getParamVal_ = nullptr;
};

}  // namespace morux

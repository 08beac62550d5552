#include "effect_slot.h"

#include <cstdio>

namespace morux {

namespace {

void copyName(char (&to)[100], const char *from) { std::snprintf(to, sizeof to, "%s", from); }

}  // namespace

moruEffect::moruEffect() { copyName(name_, kEmptyName); }

bool moruEffect::bindExports()
{
    return library_.bind("init", init_) && library_.bind("reset", reset_) && library_.bind("finish", finish_) &&
           library_.bind("sim", sim_) && library_.bind("draw", draw_) &&
           library_.bind("getNumParams", getNumParams_) && library_.bind("getParamName", getParamName_) &&
           library_.bind("getParamVal", getParamVal_);
}

int moruEffect::load(const char *name, const std::string &path)
{
    std::printf("moruEffect::LoadLibrary %s\n", path.c_str());
    path_ = path;
    loaded_ = false;
    copyName(name_, kEmptyName);
    DynamicLibrary library;
    if (!library.open(path)) {
        std::fprintf(stderr, "morux: %s\n", library.error().c_str());
        return 1;
    }
    library_ = std::move(library);
    if (!bindExports()) {
        library_ = DynamicLibrary();
        return 1;
    }
    library_.keep();
    copyName(name_, name);
    loaded_ = true;
    init();
    return 0;
}

void moruEffect::init()
{
    if (loaded_) init_(nullptr);
}

void moruEffect::reset(ChanData *context)
{
    if (loaded_) reset_(context);
}

void moruEffect::finish(ChanData *context)
{
    if (loaded_) finish_(context);
}

void moruEffect::sim(ChanData *context)
{
    if (loaded_) sim_(context);
}

void moruEffect::draw(ChanData *context)
{
    if (loaded_) draw_(context);
}

int moruEffect::getNumParams() { return loaded_ ? getNumParams_() : 0; }

char *moruEffect::getParamName(int k) { return loaded_ ? getParamName_(k) : name_; }

unsigned char moruEffect::getParamVal(int chan, int k) { return loaded_ ? getParamVal_(chan, k) : 0; }

}  // namespace morux

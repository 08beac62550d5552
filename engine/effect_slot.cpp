/*
 * Wraps an owned Effect behind forwarding calls: install replaces the held effect and runs init on
 * a new one. Each call gives a neutral answer while the slot is empty.
 */
#include "effect_slot.h"

#include <cstdio>

#include "native_effect_kind.h"

namespace morux {

namespace {

void copyName(char (&to)[100], const char *from) { std::snprintf(to, sizeof to, "%s", from); }

}  // namespace

moruEffect::moruEffect() { copyName(name_, kEmptyName); }

moruEffect::~moruEffect() = default;

int moruEffect::install(const char *name, const std::string &path, std::unique_ptr<Effect> effect)
{
    path_ = path;
    effect_ = std::move(effect);
    // The name is chosen before the early return, so a failed install shows the empty-slot name;
    // path is kept either way.
    copyName(name_, effect_ ? name : kEmptyName);
    if (!effect_) return 1;
    init();
    return 0;
}

int moruEffect::load(const char *name, const std::string &path)
{
    NativeEffectKind native;
    // Passes an empty console sink, so this path gives the kind no console to report to.
    return install(name, path, native.load({name, path}, {}));
}

void moruEffect::init()
{
    if (effect_) effect_->init();
}

void moruEffect::reset(ChanData *context)
{
    if (effect_) effect_->reset(context);
}

void moruEffect::finish(ChanData *context)
{
    if (effect_) effect_->finish(context);
}

void moruEffect::sim(ChanData *context)
{
    if (effect_) effect_->sim(context);
}

void moruEffect::draw(ChanData *context)
{
    if (effect_) effect_->draw(context);
}

int moruEffect::getNumParams() { return effect_ ? effect_->getNumParams() : 0; }

char *moruEffect::getParamName(int k) { return effect_ ? effect_->getParamName(k) : name_; }

unsigned char moruEffect::getParamVal(int chan, int k) { return effect_ ? effect_->getParamVal(chan, k) : 0; }

}  // namespace morux

// One effect slot: an effect of any kind (engine/effect_kind.h), or empty.
// The wrappers answer in place of the effect while the slot is empty, so
// tracks, panels and reset call a slot without asking whether it holds one.
#pragma once

#include <memory>
#include <string>

#include "effect_kind.h"
#include "moruChanData.h"

namespace morux {

class moruEffect {
public:
    static constexpr const char *kEmptyName = "--------";

    moruEffect();
    ~moruEffect();
    moruEffect(const moruEffect &) = delete;
    moruEffect &operator=(const moruEffect &) = delete;

    // Puts effect (null: the load failed) into the slot under name; init runs
    // once on a new effect. 0 when the effect is ready, 1 otherwise (the slot
    // stays empty). path is kept for messages.
    int install(const char *name, const std::string &path, std::unique_ptr<Effect> effect);
    // A native plug-in library at path (NativeEffectKind's load, then install).
    int load(const char *name, const std::string &path);

    bool loaded() const { return effect_ != nullptr; }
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
    std::unique_ptr<Effect> effect_;
    char name_[100];
    std::string path_;
};

}  // namespace morux

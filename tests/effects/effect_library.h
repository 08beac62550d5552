// A staged effect library loaded with dlopen and bound through its eight
// exports, as the engine binds it, plus a track context to drive it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dynamic_library.h"
#include "export_table.h"
#include "moruChanData.h"
#include "moruMidiEvents.h"
#include "param_block.h"

namespace morux_test {

// build/stage/effect_bank000/subbankNN/<name>.so, whichever sub-bank holds it.
inline std::string stagedEffectPath(const std::string &name)
{
    for (const char *subbank : {"subbank00", "subbank01"}) {
        const std::string path = std::string(MORUX_STAGE) + "/effect_bank000/" + subbank + "/" + name + ".so";
        struct stat info;
        if (stat(path.c_str(), &info) == 0)
            return path;
    }
    return std::string();
}

// A private copy of a staged library, so that every load has statics of its
// own: the file is removed once loaded.
inline std::string privateCopy(const std::string &path)
{
    static int copies = 0;
    const std::string copy =
        "/tmp/morux-effect-" + std::to_string(getpid()) + "-" + std::to_string(++copies) + ".so";
    std::ifstream in(path, std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
    return in && out ? copy : std::string();
}

class EffectLibrary {
public:
    // Loads a fresh copy of the staged library and binds it as the engine does,
    // then calls init. Like the engine, it never unloads the library, so the
    // records init creates stay reachable (and leak checkers stay quiet).
    explicit EffectLibrary(const std::string &name)
    {
        const std::string path = stagedEffectPath(name);
        const std::string copy = path.empty() ? std::string() : privateCopy(path);
        const bool opened = !copy.empty() && library_.open(copy);
        if (!copy.empty())
            std::remove(copy.c_str());
        if (!opened) {
            ADD_FAILURE() << "cannot load effect " << name << ": " << library_.error();
            return;
        }
        library_.keep();
        bound_ = MORUX_BIND_EXPORTS(library_, *this, MORU_EFFECT_EXPORTS);
        if (!bound_) {
            ADD_FAILURE() << "effect " << name << " lacks an export";
            return;
        }
        init(nullptr);
    }

    bool bound() const { return bound_; }

    // Channel 0's record as the effect's own Record type (its *_channel.h or
    // *_tail.h, the header the library was built from): the one place that turns the
    // parameter name's address into the record's, so tests read named fields.
    template <typename Record>
    const Record &channelZero() const
    {
        const char *name = getParamName(0);
        return *reinterpret_cast<const Record *>(name - offsetof(morux_effect::ParamBlockHead, ParamName));
    }

    // The eight exports, named and ordered as include/moruChanData.h lists them.
    MORU_EFFECT_EXPORTS(MORUX_EXPORT_POINTER)

private:
    morux::DynamicLibrary library_;
    bool bound_ = false;
};

// A track's context with its own event and texture-rectangle storage; every
// rectangle is the whole texture unless a test sets another.
struct TrackContext {
    explicit TrackContext(int chanId = 0)
        : events(MORU_MAX_EVENTS, 0), rects(MORU_TDATA_ENTRIES, MoruTexRect{0, 0.0f, 0.0f, 1.0f, 1.0f})
    {
        cd.ChanId = chanId;
        cd.frameTime = 0.0f;
        cd.mixVolume = 1.0f;
        cd.time = 0.0f;
        cd.bpm = 120.0f;
        cd.beatPeriod = 1.0f;
        cd.msg = events.data();
        cd.msglen = 0;
        cd.texid = 0;
        cd.tdata = rects.data();
    }

    // This frame's events, replacing the last frame's.
    void setEvents(const std::vector<int32_t> &words)
    {
        std::copy(words.begin(), words.end(), events.begin());
        cd.msglen = static_cast<int32_t>(words.size());
    }

    std::vector<int32_t> events;
    std::vector<MoruTexRect> rects;
    ChanData cd{};
};

inline int32_t controlChange(int channel, int controller, int value)
{
    return moruPackMidi(0xB0 | channel, controller, value);
}

// A channel's record for the GL-free effect arithmetic: every value byte 63
// and the tail as the effect's resetTail leaves it.
template <typename Record>
Record recordAtValues63(void (*resetTail)(decltype(Record::tail) &))
{
    Record r{};
    std::fill(std::begin(r.head.ParamVal), std::end(r.head.ParamVal), 63);
    resetTail(r.tail);
    return r;
}

}  // namespace morux_test

// What the panel tests share: a temporary resource folder whose layout files
// are written in pixels of a 1024 x 1024 panel at the origin, the engine's
// tables (16 tracks, 128 texture slots, 128 effect slots), and the panels'
// outgoing messages as (channel, controller, value).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect_slot.h"
#include "event_list.h"
#include "layout_file.h"
#include "moruMidiEvents.h"
#include "texture_slot.h"
#include "track.h"

namespace morux_test {

constexpr int kPanelSide = 1024;
// The state argument of a panel's mouse(button, state, x, y).
constexpr int kPress = 0, kRelease = 1;
const morux::PixelRect kPanelRect{0, 0, kPanelSide, kPanelSide};

// One fractional layout record from a rectangle in pixels of the panel;
// multiples of 8 pixels give fractions that convert back exactly.
inline std::string record(const std::string &key, int x, int y, int w, int h)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s %.10f %.10f %.10f %.10f\n", key.c_str(), x / double(kPanelSide),
                  y / double(kPanelSide), w / double(kPanelSide), h / double(kPanelSide));
    return line;
}

struct Message {
    int channel, controller, value;
    bool operator==(const Message &o) const
    {
        return channel == o.channel && controller == o.controller && value == o.value;
    }
};

inline std::ostream &operator<<(std::ostream &out, const Message &m)
{
    return out << "(" << m.channel << ", " << m.controller << ", " << m.value << ")";
}

// The control changes of a list; any other status is reported as channel -1.
inline std::vector<Message> messagesOf(const morux::EventList &list)
{
    std::vector<Message> messages;
    for (int i = 0; i < list.count(); ++i) {
        const int32_t m = list.at(i);
        const bool controlChange = (moruMidiStatus(m) & 0xF0) == 0xB0;
        messages.push_back({controlChange ? moruMidiStatus(m) & 0x0F : -1, moruMidiData1(m), moruMidiData2(m)});
    }
    return messages;
}

class ResourceFolder {
public:
    explicit ResourceFolder(const std::string &name) : path(::testing::TempDir() + name)
    {
        std::system(("rm -rf '" + path + "' && mkdir -p '" + path + "'").c_str());
    }
    ~ResourceFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    void write(const std::string &file, const std::string &text) const { std::ofstream(path + "/" + file) << text; }

    const std::string path;
};

// The engine's tables as the root hands them to the panels; track 0 starts
// selected as at start-up.
struct EngineTables {
    EngineTables()
    {
        for (int i = 0; i < 16; ++i) {
            owned.push_back(std::make_unique<morux::Track>(i));
            owned.back()->setTables(textureSlots.get(), effectSlots.get());
            tracks[i] = owned.back().get();
        }
        tracks[0]->setSelected(true);
    }

    std::unique_ptr<morux::TextureSlot[]> textureSlots{new morux::TextureSlot[128]};
    std::unique_ptr<morux::moruEffect[]> effectSlots{new morux::moruEffect[128]};
    std::vector<std::unique_ptr<morux::Track>> owned;
    morux::Track *tracks[16] = {};
};

}  // namespace morux_test

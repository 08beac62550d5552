// A test fixture for routing without GL: sixteen tracks with their texture and
// effect tables, the engine clock on a time the test sets (`now`, in ms), the
// system state and the console that routing acts on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect_slot.h"
#include "event_router.h"
#include "texture_slot.h"

namespace morux {

struct RoutedState {
    static constexpr int kTracks = 16;

    RoutedState()
    {
        for (int i = 0; i < kTracks; ++i) {
            owned[static_cast<size_t>(i)] = std::make_unique<Track>(i);
            owned[static_cast<size_t>(i)]->setTables(textures.get(), effects.get());
            tracks[static_cast<size_t>(i)] = owned[static_cast<size_t>(i)].get();
        }
    }

    RouteTargets targets() { return {tracks.data(), kTracks, clock, system, console}; }
    void route(const std::vector<int32_t> &messages)
    {
        routeEvents(messages.data(), static_cast<int>(messages.size()), targets());
    }

    std::vector<int32_t> eventsOf(int track)
    {
        const ChanData &context = tracks[static_cast<size_t>(track)]->context();
        return std::vector<int32_t>(context.msg, context.msg + context.msglen);
    }

    std::unique_ptr<TextureSlot[]> textures = std::make_unique<TextureSlot[]>(128);
    std::unique_ptr<moruEffect[]> effects = std::make_unique<moruEffect[]>(128);
    std::array<std::unique_ptr<Track>, kTracks> owned;
    std::array<Track *, kTracks> tracks{};
    uint32_t now = 1000u;
    EngineClock clock{[this] { return now; }};
    SystemState system;
    TextPanel console{32, 3};
};

}  // namespace morux

// Control changes from a frame's packed MIDI words into the value bytes of the
// effect's records. No GL here.
#pragma once

#include <cstdint>

#include "moruControllers.h"
#include "param_block.h"

namespace morux_effect {

// Which record a listened controller writes into: the one of the context's
// ChanId, or the one of the message's own MIDI channel.
enum class RecordTarget : uint8_t { ChanId, MessageChannel };

struct ControllerRoute {
    uint8_t controller;
    uint8_t index;  // the ParamVal byte it sets
    RecordTarget target;
};

// Effect parameter k arrives on controller MORU_CC_PARAM_FIRST + k (the
// control panel's numbering) and sets ParamVal byte k.
constexpr ControllerRoute paramRoute(int k, RecordTarget target)
{
    return {static_cast<uint8_t>(MORU_CC_PARAM_FIRST + k), static_cast<uint8_t>(k), target};
}

// A list the effect's row points at: an array of its own.
template <typename T>
struct Table {
    const T *items = nullptr;
    int count = 0;
    constexpr Table() = default;
    template <int N>
    constexpr Table(const T (&array)[N]) : items(array), count(N)
    {
    }
    constexpr const T *begin() const { return items; }
    constexpr const T *end() const { return items + count; }
};

// Called after a control change stored value byte `index` of `record`.
using ControlArrived = void (*)(ParamBlockHead &record, int index);

// Walks msg[0..msglen) in order: only control changes (status 0xB0-0xBF) whose
// controller is routed are stored, with the value masked to 7 bits; a later
// word overwrites an earlier one.
void decodeControlChanges(const int32_t *msg, int msglen, int chanId, Table<ControllerRoute> routes,
                          ParamBlockHead *const (&records)[kChannelCount], ControlArrived arrived);

}  // namespace morux_effect

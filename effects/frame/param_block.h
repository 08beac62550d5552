// The per-channel record of an effect: a head shared by every effect, then the
// effect's own tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace morux_effect {

inline constexpr int kChannelCount = 16;
inline constexpr int kParamCount = 16;
inline constexpr int kParamNameBytes = 100;

struct ParamBlockHead {
    int32_t numParams;
    char ParamName[kParamCount][kParamNameBytes];
    unsigned char ParamVal[kParamCount];
};

static_assert(offsetof(ParamBlockHead, numParams) == 0, "numParams at 0");
static_assert(offsetof(ParamBlockHead, ParamName) == 4, "ParamName at 4");
static_assert(offsetof(ParamBlockHead, ParamVal) == 1604, "ParamVal at 1604");
static_assert(sizeof(ParamBlockHead) == 1620, "the tail starts at 1620");

inline constexpr std::size_t kTailOffset = sizeof(ParamBlockHead);

// The record of an effect with tail Tail. The tail starts at 1620, or at 1624
// when it holds a pointer (8-aligned on 64-bit builds).
template <typename Tail>
struct ParamBlock {
    ParamBlockHead head;
    Tail tail;
};

template <typename Tail>
constexpr bool hasFrameLayout()
{
    using Record = ParamBlock<Tail>;
    constexpr std::size_t align = alignof(Tail);
    return std::is_standard_layout_v<Record> && offsetof(Record, head) == 0 &&
           offsetof(Record, tail) == (kTailOffset + align - 1) / align * align;
}

}  // namespace morux_effect

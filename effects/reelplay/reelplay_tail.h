// reelplay's record tail: the two texture scales. A header of its own so that
// tests read the record by name, not by byte offset.
#pragma once

#include "param_block.h"

namespace reelplay {

struct ReelplayTail {
    float texScaleX;  // scale convention of "TexScale X", set when a value arrives
    float texScaleY;
};

using Record = morux_effect::ParamBlock<ReelplayTail>;
static_assert(sizeof(Record) == 1628, "reelplay's record is 1628 bytes");

}  // namespace reelplay

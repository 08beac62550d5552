// The checks of effectcheck: an effect library loaded and bound as morux
// binds it, then run as a track runs it, with each rule of
// include/moruChanData.h checked and reported. Needs a current GL context
// (main.cpp makes one); the findings are plain text, tested without a window
// by the tool's e2e test.
#pragma once

#include <string>
#include <vector>

namespace morux {

struct CheckFinding {
    bool passed;
    std::string what;  // one line: the rule and, when it failed, how
};

struct CheckReport {
    std::vector<CheckFinding> findings;
    bool passed() const;
};

// Loads path (a copy of the library is not made: run the tool once per
// library), binds MORU_EFFECT_EXPORTS, calls init, reads the parameters, and
// runs `frames` frames of sim and draw on every channel with controller
// traffic, checking the GL state contract around each call.
CheckReport checkEffectLibrary(const std::string &path, int frames);

}  // namespace morux

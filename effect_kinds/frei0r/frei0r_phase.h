// Parameters that follow the beat phase: a list file's line may map plug-in
// parameters to the engine's beat phase, and each frame they take it:
//
//   pixeliz0r phase=block_width
//   glow phase=0,1
//
// phase= names one or more parameters, separated by commas, each by its
// frei0r name (case does not matter; a '_' stands for a space) or by its index
// from 0 in the plug-in's order. A double takes the phase itself (0 at each
// beat, rising to 1 just before the next); a bool is on in the first half of
// each beat. A mapped parameter's controller (102..117) shows the phase; what
// the controller is sent is overridden the next frame. Colours, positions and
// strings cannot follow the phase. No GL here.
#pragma once

#include <string>
#include <vector>

#include "frei0r_plugin.h"

namespace morux::frei0r {

// The parameters the options map, in the options' order, duplicates left
// out; false with why for an option other than phase=, a name or index no
// parameter has, or a parameter that is not a double or a bool.
bool parsePhaseOptions(const std::string &options, const std::vector<ParamInfo> &params, std::vector<int> &phaseParams,
                       std::string &why);

// The fraction (0 to < 1) of the beat at time seconds of the engine clock at
// bpm; 0 for a tempo or time that is not a finite number (bpm <= 0 included).
double beatPhaseAt(double time, double bpm);

}  // namespace morux::frei0r

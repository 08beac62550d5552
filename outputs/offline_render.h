// The offline render: `morux --render SCRIPT --fps N --size WxH --out FILE
// [--duration S] [--codec NAME]` plays a MIDI script (or a MIDI record) into
// a file, frame by frame at exact times of 1 / fps, without a window or an X
// server, as fast as the machine draws and encodes.
#pragma once

#include "run_options.h"

namespace morux {

// Runs the whole render in the current working directory (a stage folder);
// answers the process's exit status: 0 done, 1 a fault (one line on stderr
// says which), 2 a script with nothing to render.
int runOfflineRender(const RunOptions &options);

}  // namespace morux

// Where the loading steps put their lines for the engine's console panel.
#pragma once

#include <functional>

namespace morux {

using ConsoleSink = std::function<void(const char *line)>;

}  // namespace morux

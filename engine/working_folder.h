// Paths of the files that morux reads relative to its working directory (the
// banks, morulib/). An empty root is the process's working directory itself, so
// the paths (and the messages that quote them) stay exactly relative; tests
// pass a fixture folder instead.
#pragma once

#include <string>

namespace morux {

inline std::string inWorkingFolder(const std::string &root, const std::string &relative)
{
    return root.empty() ? relative : root + "/" + relative;
}

}  // namespace morux

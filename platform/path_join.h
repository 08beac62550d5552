// Joins a folder and a name with "/".
#pragma once

#include <string>

namespace morux {

inline std::string pathJoin(const std::string &folder, const std::string &name)
{
    return folder + "/" + name;
}

}  // namespace morux

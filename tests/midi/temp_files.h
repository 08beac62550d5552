// Small files for the MIDI tests, in GoogleTest's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace morux {

// Writes text to name in the temporary folder; answers the path.
inline std::string tempFile(const char *name, const std::string &text)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

inline std::string readFile(const std::string &path)
{
    std::stringstream all;
    all << std::ifstream(path).rdbuf();
    return all.str();
}

}  // namespace morux

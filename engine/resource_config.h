// resource.txt: its first whitespace-delimited token names the resource folder.
#pragma once

#include <optional>
#include <string>

namespace morux {

struct ResourceFolder {
    std::string folder;  // set on success
    std::string error;   // why it failed, otherwise
};

// Reads the first token of the file at path; fails when the file cannot be
// read, holds no token, or the token is longer than 63 characters.
ResourceFolder readResourceFolder(const std::string &path);

}  // namespace morux

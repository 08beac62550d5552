/*
 * Reads the resource folder's name as the first token of a text file.
 */
#include "resource_config.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace morux {

ResourceFolder readResourceFolder(const std::string &path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) return {"", std::strerror(errno)};
    char token[65] = {0};
    // %64s stops at 64 characters, so a 70-character name is read as 64 and the next check rejects
    // it.
    if (std::fscanf(file.get(), "%64s", token) != 1) return {"", "it names no resource folder"};
    if (std::strlen(token) > 63) return {"", "the resource folder name is longer than 63 characters"};
    return {token, ""};
}

}  // namespace morux

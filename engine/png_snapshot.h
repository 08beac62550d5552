// Writes the current read buffer of the GL context as a PNG file.
#pragma once

#include <string>

namespace morux {

// Reads width x height pixels from the back buffer and writes them, top row
// first, as an 8-bit RGB PNG. false (with a message on standard error) on failure.
bool writeBackBufferPng(const std::string &path, int width, int height);

}  // namespace morux

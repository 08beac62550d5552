// The reader's contract for the pictures the system cannot do without (skins,
// the font, the imgdecode library): a file that cannot be opened or memory
// that runs out ends the process with status 1; a picture that cannot be
// decoded answers null with its reason on standard error.
#pragma once

namespace morux {

// Decodes path into a malloc'd RGBA buffer (width * height * 4 bytes, rows
// bottom to top) that the caller frees with free(). width, height and
// components receive the stored size and channel count as soon as the header
// is read. Ends the process with "perror(path)" when the file cannot be opened
// and with "Out of memory!" when the file cannot be held in memory. A file
// that ends early gives what it holds, with one line on standard error naming
// the file and how many rows are missing.
unsigned char *loadSgiOrExit(const char *path, int *width, int *height, int *components);

}  // namespace morux

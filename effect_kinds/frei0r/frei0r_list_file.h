// The list file of a frei0r bank: a sub-bank names system plug-ins without
// copying them. No GL here.
//
// A list file is a text file whose name ends in ".frei0r" (lower case), one
// plug-in name per line ("pixeliz0r", or "pixeliz0r.so"); blank lines and
// lines starting with '#' are skipped, spaces around a name are ignored. A
// name is a file name only (no '/'). Each name is looked for as name.so in
// the folders of searchFolders(), the first found is used. What follows the
// name on its line, after spaces, are the plug-in's options (frei0r_phase.h:
// "pixeliz0r phase=block_width").
#pragma once

#include <string>
#include <vector>

namespace morux::frei0r {

constexpr const char *kListSuffix = ".frei0r";

bool isListFileName(const std::string &file);

struct ListEntry {
    std::string name;
    std::string options;  // the rest of the line, trimmed ("" without options)
    bool operator==(const ListEntry &other) const { return name == other.name && options == other.options; }
};

// The plug-ins of a list file, in order; false when it cannot be read.
bool readListFile(const std::string &path, std::vector<ListEntry> &entries, std::string &why);

// Where named plug-ins are looked for, in order: every folder of the
// FREI0R_PATH variable (':'-separated), /usr/lib/frei0r-1,
// /usr/local/lib/frei0r-1, $HOME/.frei0r-1/lib, and Debian's multiarch folder
// /usr/lib/<triplet>/frei0r-1 of the machine morux was built for.
std::vector<std::string> searchFolders();

// The path of name.so in the first folder that has it, or "".
std::string findPlugin(const std::string &name, const std::vector<std::string> &folders);

}  // namespace morux::frei0r

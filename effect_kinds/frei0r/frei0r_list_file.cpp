/*
 * Reads list files and finds the plug-ins they name. readListFile() splits each kept line into a
 * name, with any .so ending dropped, and the trimmed rest as options. searchFolders() builds the
 * folders to look in, and findPlugin() returns the first of them that holds name.so as a regular
 * file.
 */
#include "frei0r_list_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace morux::frei0r {

namespace {

// Strips spaces, tabs and line ends at both ends, and a line of only these gives "". For "  ab
// \r", first is 2 and last is 3, so "ab" is kept.
std::string trimmed(const std::string &line)
{
    const char *space = " \t\r\n";
    const size_t first = line.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(space) - first + 1);
}

bool isRegularFile(const std::string &path)
{
    // stat follows symbolic links, so a link to a plug-in file counts as a regular file.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Debian's multiarch triplet of this build (x86_64-linux-gnu, aarch64-linux-gnu, ...).
#if defined(__x86_64__)
constexpr const char *kMultiarch = "x86_64-linux-gnu";
#elif defined(__aarch64__)
constexpr const char *kMultiarch = "aarch64-linux-gnu";
#elif defined(__i386__)
constexpr const char *kMultiarch = "i386-linux-gnu";
#elif defined(__arm__)
constexpr const char *kMultiarch = "arm-linux-gnueabihf";
#else
// Other machines have no triplet, and searchFolders() then adds no multiarch folder.
constexpr const char *kMultiarch = "";
#endif

}  // namespace

bool isListFileName(const std::string &file)
{
    const std::string suffix = kListSuffix;
    // The match is case sensitive, and the name must be longer than the suffix, so ".frei0r" alone
    // is no list file.
    return file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Entries are appended to whatever entries already holds.
bool readListFile(const std::string &path, std::vector<ListEntry> &entries, std::string &why)
{
    std::ifstream in(path);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        // With no space or tab, the name is the whole line and the options are empty, because
        // text.substr(text.size()) is "".
        const size_t space = std::min(text.find_first_of(" \t"), text.size());
        std::string name = text.substr(0, space);
        // Drops one ".so" ending when something precedes it: "pixeliz0r.so" gives "pixeliz0r",
        // while ".so" stays as it is.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
        entries.push_back(ListEntry{name, trimmed(text.substr(space))});
    }
    return true;
}

std::vector<std::string> searchFolders()
{
    std::vector<std::string> folders;
    if (const char *path = std::getenv("FREI0R_PATH")) {
        std::string list = path;
        size_t start = 0;
        // Empty pieces are skipped. "a::b" gives "a" (end 1), nothing for start 2, then "b" (end
        // 4), and start 5 ends the loop; the <= lets the last piece run to the end.
        while (start <= list.size()) {
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    folders.push_back("/usr/lib/frei0r-1");
    folders.push_back("/usr/local/lib/frei0r-1");
    // The home folder is left out when HOME is unset.
    if (const char *home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.frei0r-1/lib");
    if (kMultiarch[0] != '\0') folders.push_back(std::string("/usr/lib/") + kMultiarch + "/frei0r-1");
    return folders;
}

std::string findPlugin(const std::string &name, const std::vector<std::string> &folders)
{
    // An empty name, or one holding a '/', finds nothing, so the name is only ever looked up as a
    // file directly inside each folder.
    if (name.empty() || name.find('/') != std::string::npos) return "";
    for (const std::string &folder : folders) {
        const std::string path = folder + "/" + name + ".so";
        // Folders are tried in order and the first hit wins, so FREI0R_PATH folders come before
        // the fixed ones.
        if (isRegularFile(path)) return path;
    }
    return "";
}

}  // namespace morux::frei0r

/*
 * Lists the entries of one folder whose names match a shell wildcard, ignoring case and skipping
 * names that are too long. It then sorts them and keeps at most the first 256 in byte order.
 */
#include "files_in_path.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace morux {

FilesInPath::FilesInPath(const std::string &pattern)
{
    const size_t slash = pattern.rfind('/');
    // A pattern without a slash, such as "*.txt", lists the working directory.
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
    const std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);

    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    while (const dirent *entry = readdir(dir.get())) {
        if (fnmatch(wildcard.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
        if (std::char_traits<char>::length(entry->d_name) > kMaxNameLength) {
            std::printf("FilesInPath: skipping %s/%s, names are limited to %zu characters\n", folder.c_str(),
                        entry->d_name, kMaxNameLength);
            continue;
        }
        names_.emplace_back(entry->d_name);
    }
    // std::string compares as unsigned bytes, the order of strcmp.
    std::sort(names_.begin(), names_.end());
    // Cutting after the sort keeps the smallest names, not whichever ones readdir gave first.
    if (names_.size() > kMaxFiles) names_.resize(kMaxFiles);
}

}  // namespace morux

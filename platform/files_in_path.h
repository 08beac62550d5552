// A directory listing for a pattern "folder/wildcard": up to 256 names, each
// at most 63 characters, sorted in byte order.
#pragma once

#include <string>
#include <vector>

namespace morux {

class FilesInPath {
public:
    static constexpr int kMaxFiles = 256;
    static constexpr size_t kMaxNameLength = 63;

    // Lists and sorts at once. The wildcard (the part after the last "/") is
    // matched case-insensitively with "*" and "?". A missing folder gives an
    // empty list; a longer name is skipped with a message on standard output.
    explicit FilesInPath(const std::string &pattern);

    int numFiles() const { return static_cast<int>(names_.size()); }
    const std::string &name(int i) const { return names_[static_cast<size_t>(i)]; }
    const std::vector<std::string> &names() const { return names_; }

private:
    std::vector<std::string> names_;
};

}  // namespace morux

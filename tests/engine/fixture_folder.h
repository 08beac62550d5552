// A temporary working folder for one test: bank folders, files and copies of
// the test modules are laid out in it, and it is removed afterwards. Modules
// are copied (not linked) so that each copy loads as a library of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace morux_test {

class FixtureFolder {
public:
    FixtureFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morux-engine-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a fixture folder";
        root_ = pattern;
    }
    ~FixtureFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FixtureFolder(const FixtureFolder &) = delete;
    FixtureFolder &operator=(const FixtureFolder &) = delete;

    const std::string &root() const { return root_; }
    std::string path(const std::string &relative) const { return root_ + "/" + relative; }

    // An empty file (its folders are created).
    void addFile(const std::string &relative) const
    {
        const std::filesystem::path target = path(relative);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream{target};
    }
    // A copy of a built module under the given name.
    void addModule(const std::string &module, const std::string &relative) const
    {
        const std::filesystem::path target = path(relative);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(module, target, std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::string root_;
};

}  // namespace morux_test

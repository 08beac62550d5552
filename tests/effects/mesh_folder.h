// A fresh working directory holding effect_data/meshview with the given mesh
// files, made current for the life of the object (meshview loads the folder
// relative to the working directory at init).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace morux_test {

// Side 2 centred at the origin, each quad showing the whole picture.
inline const char *const kCubeObj =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "f 1/1 2/2 3/3 4/4\nf 5/1 6/2 7/3 8/4\nf 1/1 5/2 8/3 4/4\nf 2/1 6/2 7/3 3/4\n"
    "f 4/1 3/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\n";

class MeshFolder {
public:
    // files: (name, contents) pairs; an empty list leaves no effect_data at all.
    explicit MeshFolder(const std::vector<std::pair<std::string, std::string>> &files)
    {
        char root[] = "/tmp/meshview_test_XXXXXX";
        root_ = mkdtemp(root);
        char previous[4096];
        previous_ = getcwd(previous, sizeof previous);
        if (!files.empty()) {
            EXPECT_EQ(std::system(("mkdir -p " + root_ + "/effect_data/meshview").c_str()), 0);
            for (const auto &[name, text] : files) {
                std::FILE *file = std::fopen((root_ + "/effect_data/meshview/" + name).c_str(), "w");
                std::fputs(text.c_str(), file);
                std::fclose(file);
            }
        }
        EXPECT_EQ(chdir(root_.c_str()), 0);
    }

    ~MeshFolder()
    {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        EXPECT_EQ(std::system(("rm -rf " + root_).c_str()), 0);
    }

private:
    std::string root_;
    std::string previous_;
};

}  // namespace morux_test

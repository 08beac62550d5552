/*
 * Checks FilesInPath against real files in a fresh folder under /tmp. The wildcard matches without
 * regard to case, and names come back sorted by byte value. At most 256 names are kept, names over
 * 63 characters are left out, and a missing folder gives an empty list.
 */
#include "files_in_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class FilesInPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces XXXXXX in the array in place and creates the folder, so each test
        // starts with its own empty folder.
        char pattern[] = "/tmp/morux-fip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // Single quotes around the path keep the shell from splitting or expanding it.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void touch(const std::string &name)
    {
        std::FILE *f = std::fopen((dir_ + "/" + name).c_str(), "w");
        ASSERT_NE(f, nullptr) << name;
        std::fclose(f);
    }
    std::string dir_;
};

TEST_F(FilesInPathTest, SortsInByteOrderAndMatchesCaseInsensitively)
{
    for (const char *name : {"b.so", "a.so", "C.so", "Z.SO", "readme.txt"}) touch(name);
    morux::FilesInPath list(dir_ + "/*.so");
    ASSERT_EQ(list.numFiles(), 4);
    // Byte order puts 'C' (0x43) and 'Z' (0x5A) before 'a' (0x61), and readme.txt fails the .so
    // pattern.
    EXPECT_EQ(list.name(0), "C.so");
    EXPECT_EQ(list.name(1), "Z.SO");
    EXPECT_EQ(list.name(2), "a.so");
    EXPECT_EQ(list.name(3), "b.so");
}

TEST_F(FilesInPathTest, KeepsTheFirst256Names)
{
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.rgb", i);
        touch(name);
    }
    morux::FilesInPath list(dir_ + "/*.rgb");
    ASSERT_EQ(list.numFiles(), 256);
    // Of 300 names, the 256 kept are the lowest in byte order, f000 to f255.
    EXPECT_EQ(list.name(0), "f000.rgb");
    EXPECT_EQ(list.name(255), "f255.rgb");
}

TEST_F(FilesInPathTest, SkipsNamesLongerThan63Characters)
{
    touch(std::string(63, 'a'));
    touch(std::string(64, 'b'));
    morux::FilesInPath list(dir_ + "/[ab]*");
    ASSERT_EQ(list.numFiles(), 1);
    EXPECT_EQ(list.name(0).size(), 63u);
}

TEST_F(FilesInPathTest, QuestionMarkPatternSkipsDotEntries)
{
    touch("x.mp4");
    // Asks for at least one character on each side of a dot; only x.mp4 may match, so the . and ..
    // entries must not appear.
    morux::FilesInPath list(dir_ + "/*?.?*");
    ASSERT_EQ(list.numFiles(), 1);
    EXPECT_EQ(list.name(0), "x.mp4");
}

TEST(FilesInPath, MissingFolderGivesAnEmptyList)
{
    EXPECT_EQ(morux::FilesInPath("/nonexistent/morux/*.so").numFiles(), 0);
}

}  // namespace

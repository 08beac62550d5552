// A library cut short must be refused by DynamicLibrary::open with a reason,
// never mapped past the end of its file (which kills the process with SIGBUS
// inside dlopen or at the first call); the whole file still loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dynamic_library.h"

namespace {

const char *const kLibrary = MORUX_STAGE "/effect_bank000/subbank00/flicker.so";

std::vector<char> readAll(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string writeCopy(const std::vector<char> &bytes, size_t size)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("morux_truncated_" + std::to_string(size) + ".so")).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
}

TEST(TruncatedLibrary, CutCopiesAreRefusedWithAReason)
{
    const std::vector<char> whole = readAll(kLibrary);
    ASSERT_GT(whole.size(), 12288u);
    // Cuts inside the header, the program headers, the code and the data (the
    // loaded segments take the first 12 KB or more; what follows them, the
    // symbol and debug tables, is not mapped).
    for (const size_t size : {size_t{64}, size_t{1000}, size_t{2000}, size_t{4096}, size_t{6000}, size_t{8000}}) {
        SCOPED_TRACE(size);
        const std::string path = writeCopy(whole, size);
        morux::DynamicLibrary library;
        EXPECT_FALSE(library.open(path));
        EXPECT_FALSE(library.error().empty());
        std::remove(path.c_str());
    }
}

TEST(TruncatedLibrary, CutInsideTheSegmentsNamesTheCause)
{
    const std::vector<char> whole = readAll(kLibrary);
    const std::string path = writeCopy(whole, 8000);
    morux::DynamicLibrary library;
    EXPECT_FALSE(library.open(path));
    EXPECT_NE(library.error().find("truncated library"), std::string::npos) << library.error();
    std::remove(path.c_str());
}

TEST(TruncatedLibrary, WholeCopyLoadsAndBinds)
{
    const std::vector<char> whole = readAll(kLibrary);
    const std::string path = writeCopy(whole, whole.size());
    morux::DynamicLibrary library;
    ASSERT_TRUE(library.open(path)) << library.error();
    void (*init)() = nullptr;
    EXPECT_TRUE(library.bind("init", init));
    std::remove(path.c_str());
}

}  // namespace

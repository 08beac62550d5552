/*
 * Makes a unique folder by having mkdtemp fill in the name template, then removes it recursively
 * on destruction.
 */
#include "scratch_folder.h"

#include <cstdlib>
#include <stdexcept>

namespace morux_test {

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "morux-sources-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace morux_test

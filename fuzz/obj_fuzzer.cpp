// libFuzzer entry for the OBJ reader: any file must read into a mesh whose
// corners name only entries that exist, with one draw position per coordinate
// and a drawn texture coordinate for every corner.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "obj_loader.h"

namespace {

// The reader takes a path: every input is written over one private file.
const std::string &scratchPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/morux_obj_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

bool inRange(int32_t index, size_t entries, bool optional)
{
    if (index == -1) return optional;
    return index >= 0 && static_cast<size_t>(index) < entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    const moruObjLoader mesh(scratchPath().c_str());
    const std::vector<int32_t> &corners = mesh.cornerList();
    if (corners.size() % 9 != 0) __builtin_trap();
    for (size_t i = 0; i < corners.size(); i += 3) {
        if (!inRange(corners[i], mesh.vertexList().size() / 3, false)) __builtin_trap();
        if (!inRange(corners[i + 1], mesh.uvList().size() / 3, true)) __builtin_trap();
        if (!inRange(corners[i + 2], mesh.normalList().size() / 3, true)) __builtin_trap();
    }
    if (mesh.drawPositions().size() != mesh.vertexList().size()) __builtin_trap();
    const std::vector<int32_t> &drawn = mesh.drawCorners();
    if (drawn.size() != corners.size()) __builtin_trap();
    for (size_t i = 0; i < drawn.size(); i += 3)
        if (drawn[i] != corners[i] || !inRange(drawn[i + 1], mesh.drawUvs().size() / 3, false)) __builtin_trap();
    return 0;
}

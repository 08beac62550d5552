// Reads one generated mesh of 200,000 triangles with meshview's moruObjLoader
// and with tinyobjloader (triangulating) and prints the best time of each.
//   obj_vs_tinyobj [runs]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <tiny_obj_loader.h>

#include "demo_meshes.h"
#include "obj_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock since start, so a wall-clock change during a run cannot skew a
// time.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// moruObjLoader prints a summary per file; the benchmark keeps its own output.
class SilencedStdout {
public:
    // saved_ is a duplicate of the real standard output, taken before the redirect, so that the
    // destructor can put it back.
    SilencedStdout() : saved_(dup(STDOUT_FILENO))
    {
        // Flushed first so that text already buffered for the terminal is not lost to /dev/null.
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~SilencedStdout()
    {
        // Flushed before restoring so that the loader's buffered summary still goes to /dev/null
        // and not to the terminal.
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

size_t readWithMorux(const std::string &path)
{
    SilencedStdout silence;
    const moruObjLoader mesh(path.c_str());
    // Counts one triangle for every nine entries of cornerList.
    return mesh.cornerList().size() / 9;
}

size_t readWithTinyobj(const std::string &path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    // The final true asks tinyobjloader to triangulate; a failed load returns 0, which fails the
    // count check in main.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true)) return 0;
    size_t triangles = 0;
    // num_face_vertices has one entry per face, and after triangulation each face is one triangle.
    for (const tinyobj::shape_t &shape : shapes) triangles += shape.mesh.num_face_vertices.size();
    return triangles;
}

}  // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // mkstemp replaces the XXXXXX in place, so the name must be a writable array and not a string
    // literal.
    char path[] = "/tmp/obj_vs_tinyobj_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        return 1;
    }
    // Only the name is needed: writeObj opens the file by its path.
    close(fd);
    // (2, 3) torus knot, 500 x 200 x 2 triangles.
    if (!morux_assets::writeObj(morux_assets::torusKnot(500, 200), path, "benchmark mesh")) return 1;

    // Start far above any real time so that the first run sets the best.
    double bestMorux = 1e30, bestTinyobj = 1e30;
    size_t moruxTriangles = 0, tinyobjTriangles = 0;
    for (int run = 0; run < runs; ++run) {
        Clock::time_point start = Clock::now();
        moruxTriangles = readWithMorux(path);
        bestMorux = std::min(bestMorux, millisecondsSince(start));
        start = Clock::now();
        tinyobjTriangles = readWithTinyobj(path);
        bestTinyobj = std::min(bestTinyobj, millisecondsSince(start));
    }
    std::remove(path);

    std::printf("mesh: %zu triangles (moruObjLoader), %zu (tinyobjloader)\n", moruxTriangles, tinyobjTriangles);
    std::printf("best of %d runs: moruObjLoader %.1f ms, tinyobjloader %.1f ms\n", runs, bestMorux, bestTinyobj);
    std::printf("tinyobjloader / moruObjLoader time: %.2f\n", bestTinyobj / bestMorux);
    // Exit 0 only when both readers agree and reach 200,000 triangles (500 x 200 x 2).
    return moruxTriangles == tinyobjTriangles && moruxTriangles >= 200000 ? 0 : 1;
}

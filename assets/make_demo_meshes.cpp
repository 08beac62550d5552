// Writes meshview's demo meshes into the folder named on the command line.
#include <cstdio>
#include <string>

#include "demo_meshes.h"

// Writes the four demo meshes as cube.obj, icosphere.obj, tiles.obj and torusknot.obj into the one
// folder given. A wrong argument count exits with 2. The && chain stops at the first file that
// cannot be written and exits with 1.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_meshes FOLDER\n");
        return 2;
    }
    using namespace morux_assets;
    const std::string folder = argv[1];
    const bool written = writeObj(cube(), folder + "/cube.obj", "cube, side 2") &&
                         writeObj(icosphere(3), folder + "/icosphere.obj", "icosphere, 3 subdivisions") &&
                         writeObj(textTiles(8, 18), folder + "/tiles.obj", "tiles in lines, like text") &&
                         writeObj(torusKnot(160, 16), folder + "/torusknot.obj", "(2, 3) torus knot");
    return written ? 0 : 1;
}

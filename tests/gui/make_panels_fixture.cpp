// Writes the resource folder of the panels' end-to-end run: every skin and
// layout of the control surface on a 1024 x 768 screen.
//   make_panels_fixture FOLDER
#include <cstdio>

#include "panel_resources.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_panels_fixture FOLDER\n");
        return 2;
    }
    if (!morux_test::writePanelResources(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
